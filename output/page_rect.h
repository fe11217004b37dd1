#pragma once
// RECT and POINT: the rectangles and points of page composition, in twips
// (1440 to the inch) of a surface whose y grows downwards. A rectangle holds
// the points with left <= x < right and top <= y < bottom; it is empty when
// it is no wider or no higher than 0.

struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    void Offset(int dx, int dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    bool operator==(const RECT&) const = default;
};

struct POINT {
    int x = 0;
    int y = 0;
    bool operator==(const POINT&) const = default;
};

// True when the two rectangles share a point (neither is empty).
inline bool RectsIntersect(const RECT& a, const RECT& b) {
    return !a.IsEmpty() && !b.IsEmpty() && a.left < b.right && b.left < a.right && a.top < b.bottom &&
           b.top < a.bottom;
}
