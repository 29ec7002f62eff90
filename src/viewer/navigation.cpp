/*
 * Steps through a picture list with wrap-around, keeping to the selection when the current item is
 * in it, and skips entries whose names are not pictures.
 */
#include "viewer/navigation.h"

#include "core/picturerec.h"
#include "core/picturesource.h"
#include "platform/filenames.h"

#include <algorithm>

namespace {

// Moving past an end lands on the other end: with count 5, 5 gives 0 and -1 gives 4.
int Wrapped(int n, int count) {
    if (n > count - 1)
        return 0;
    if (n < 0)
        return count - 1;
    return n;
}

} // namespace

int NextIndex(const TPictureSource& list, int index, int step) {
    const int count = list.Count();
    if (count <= 0)
        return -1;
    index = std::clamp(index, 0, count - 1);
    if (list.SelectedCount() <= 1 || !list.IsSelected(index))
        return Wrapped(index + step, count);
    int n = index;
    // At most count steps, stopping at a selected item or back at the start.
    for (int taken = 0; taken < count; ++taken) {
        n = Wrapped(n + step, count);
        if (n == index || list.IsSelected(n))
            break;
    }
    return n;
}

bool IsPictureName(const QString& fileName) {
    return PictureExtensions().contains(LowerExtension(fileName));
}

int FindPicture(const TPictureSource& list, int index, int step) {
    const int count = list.Count();
    if (count <= 0)
        return -1;
    const int start = std::clamp(index, 0, count - 1);
    int a = start;
    for (int taken = 0; taken < count; ++taken) {
        if (IsPictureName(list.FileName(a)))
            return a;
        a = NextIndex(list, a, step);
        if (a == start)
            return -1;
    }
    return -1;
}
