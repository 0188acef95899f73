// The text form of a level: readable and diffable, converted both ways without loss.
//
//   bank "STANDARD.BNK"
//   size 8 3 6                  SizeX SizeY SizeZ
//   start 1 1 1 angle 0
//   exit 6 1 4
//   sky 1
//   seed 1234
//   fog 40 60 90
//   description "First steps"
//   author "The Vorlin team"
//   key . 0                     legend: a symbol of the layers and its object
//   key 1 1
//   layer 0                     one layer per y, SizeZ rows (z = 0 first) of SizeX cells
//   11111111
//   ...
//   light 2 1 3 200             cells whose light is not 128
//   stretch 4 1 2 50            cells whose stretch is not 0
//   sentry 1280 768 1280 0      X Y Z Yaw
//   clipspot 0 cell 3 1 3 clip 8
//   event 0 behaviour 1 cell 2 1 2
//
// Blank lines and lines starting with '#' are ignored; a text without "bank" names the
// bank the editor writes, "STANDARD.BNK". Symbols may be several characters
// wide (all of one width, given by the first key). Strings are quoted; \" \\ and \xHH
// escape. The text written from a level is canonical: the fixed symbol table below,
// every layer, fields in the order above.
#pragma once

#include <string>

#include "content/level_file.h"

std::string LevelSourceText(const LevelFile& level);
// False with a message "line N: ..." for text that does not describe a level.
bool ParseLevelSource(const std::string& text, LevelFile& out, std::string& error);
