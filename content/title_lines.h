// The five lines under the title logo, stored scrambled (see Scramble) so they do not
// stand in the program as plain text. Pair 0 is line 0 with the version line; pairs 1
// and 2 are lines 1-2 and 3-4.
#pragma once

extern const char* const StoredTitleLines[5];
