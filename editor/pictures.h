// The pictures of the editor's image buttons, drawn by the program itself.
#pragma once

#include <array>
#include <cstdint>

constexpr int ButtonPictureSide = 24;

// The buttons in the order of the tool column, row by row.
enum class ButtonPicture {
  RotateLeft,
  MoveForward,
  RotateRight,
  ZoomIn,
  LookUp,
  Start,
  MoveLeft,
  MoveBack,
  MoveRight,
  ZoomOut,
  LookDown,
  Exit,
  GoUp,
  GoDown,
  Brighter,
  Darker,
  RaiseUp,
  RaiseDown,
  PutBlock,
  DelBlock,
  Sfx,
  Event,
};
constexpr int ButtonPictureCount = 22;

// 24 x 24 intensities, top row first: 0 black, 255 the full light of the drawing.
struct ButtonPictureStuff {
  std::array<uint8_t, ButtonPictureSide * ButtonPictureSide> Pixels{};
};

ButtonPictureStuff DrawButtonPicture(ButtonPicture which);
