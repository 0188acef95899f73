// Videos of clips: decoded with FFmpeg, shown scaled to the client area of the clip window,
// their sound on the music device's stream. A video's end starts the clip that follows.
#pragma once

#include <string>

// Opens and starts a video (a content name). A file that cannot be read or decoded plays
// nothing and leaves VideoPlaying clear.
void PlayVideo(const std::string& fileName);
// Once a frame while VideoPlaying, in place of the frame's presentation: feeds the sound,
// shows the picture that is due, and closes the video after its end.
void ShowVideo();
// Ends the video: the music stops and the following clip starts. Nothing without a video.
void CloseVideo();
