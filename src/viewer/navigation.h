#pragma once

#include <QString>

class TPictureSource;

// The item after index in the direction step (+1 or -1), wrapping at both ends. When several
// items are selected and the item at index is one of them, only selected items are visited.
// With an empty list the result is -1.
int NextIndex(const TPictureSource& list, int index, int step);

// Whether the viewer shows a file: its extension, lowered, is one of PictureExtensions.
bool IsPictureName(const QString& fileName);

// The item to show for a wanted index: the index itself (brought within the list) when it is
// a picture, else the nearest picture found by NextIndex in direction step. The search ends
// after as many steps as the list has items, or when it comes back to its start, so it always
// ends; -1 when the list holds no picture that it reaches.
int FindPicture(const TPictureSource& list, int index, int step);
