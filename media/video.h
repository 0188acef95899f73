// Videos of clips: decoded with FFmpeg, shown scaled to the client area of the clip window,
// their sound on the music device's stream. A video's end starts the clip that follows.
#pragma once

#include <string>

// Starts a video (a content name): its file is opened off the frame, and its pictures start
// with the first ShowVideo that finds it open. A file that cannot be read plays nothing and
// leaves VideoPlaying clear; one that turns out to be no video clears it again once found
// out, without ending anything.
void PlayVideo(const std::string& fileName);
// The file of the video started is still being opened.
bool VideoOpening();
// Once a frame while VideoPlaying, in place of the frame's presentation: feeds the sound,
// shows the picture that is due, and closes the video after its end.
void ShowVideo();
// Ends the video: the music stops and the following clip starts. Nothing without a video.
void CloseVideo();
