// Checks of the shipped pictures on their pixels: palette facts, key, padding, outlines under the paths, hidden rows.
#include "tools/pictures/picture_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Judges finished pictures by their pixels and palettes alone. CheckPictureSet tests the sizes
// first and stops if they are wrong, because the later checks index pixels on the strength of
// them; the others add to one list of faults, and an empty list is a pass. ShippedPaths holds what
// is expected of each path's rows, and DistanceToPaintedMiddle and HiddenRows measure the pictures
// against it. FitEllipse and SignedDistanceToEllipse are not part of that run: they work on a
// path's points, not on pixels.
std::string Format(const char* format, double a, double b = 0, double c = 0)
{
    char text[160];
    // Three doubles are passed whatever the format uses; printf ignores surplus arguments, but the
    // conversions must be floating-point ones such as %.0f. Text beyond 159 characters is cut off.
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// Both ends are included, so Range(35, 39) gives five rows; first above last gives none.
std::vector<int> Range(int first, int last)
{
    std::vector<int> rows;
    for (int row = first; row <= last; ++row) {
        rows.push_back(row);
    }
    return rows;
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool Contains(const std::vector<int>& rows, int row)
{
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// Root of the distance equation in the first quadrant, by bisection (D. Eberly, "Distance from a point to an ellipse").
double EllipseRoot(double ratio, double z0, double z1, double g)
{
    const double n0 = ratio * z0;
    // The function being solved falls as s grows. At z1 - 1 its second term is exactly 1, so it is
    // not below 0; at the upper end it is not above 0, because ratio is at least 1. For a point
    // inside the ellipse, g is already negative at s = 0, so 0 serves as the upper end.
    double s0 = z1 - 1;
    double s1 = g < 0 ? 0 : std::hypot(n0, z1) - 1;
    double s = 0;
    for (int i = 0; i < 200; ++i) {
        s = (s0 + s1) / 2;
        // The midpoint equals an end once no double is left between them, so the loop normally
        // stops well before 200 turns.
        if (s == s0 || s == s1) {
            break;
        }
        const double r0 = n0 / (s + ratio);
        const double r1 = z1 / (s + 1);
        g = r0 * r0 + r1 * r1 - 1;
        if (g > 0) {
            s0 = s;
        } else if (g < 0) {
            s1 = s;
        } else {
            break;
        }
    }
    return s;
}

// Distance from (y0, y1), both >= 0, to the axis-aligned ellipse with semi-axes e0 >= e1 > 0.
double QuadrantDistance(double e0, double e1, double y0, double y1)
{
    if (y1 > 0) {
        if (y0 > 0) {
            const double z0 = y0 / e0;
            const double z1 = y1 / e1;
            const double g = z0 * z0 + z1 * z1 - 1;
            if (g == 0) {
                return 0;
            }
            const double ratio = (e0 / e1) * (e0 / e1);
            // On the unit circle the point (3, 4) has ratio 1 and s = 4, so its nearest point is
            // (0.6, 0.8) and the distance 4.
            const double s = EllipseRoot(ratio, z0, z1, g);
            const double x0 = ratio * y0 / (s + ratio);
            const double x1 = y1 / (s + 1);
            return std::hypot(x0 - y0, x1 - y1);
        }
        // From a point on the minor axis the nearest point of the ellipse is that axis's end.
        return std::fabs(y1 - e1);
    }
    const double numer = e0 * y0;
    const double denom = e0 * e0 - e1 * e1;
    // Close to the centre of the major axis the nearest point lies off the axis. With semi-axes 5
    // and 3 that holds for y0 below 16/5 = 3.2: the centre is 3 away, and from 3.2 on the axis end
    // is nearest. For a circle denom is 0 and the branch is not taken, which avoids dividing by
    // it.
    if (numer < denom) {
        const double ratio = numer / denom;
        const double x0 = e0 * ratio;
        const double x1 = e1 * std::sqrt(1 - ratio * ratio);
        return std::hypot(x0 - y0, x1);
    }
    return std::fabs(y0 - e0);
}

// Solves the n x n system a x = b in place by Gaussian elimination with partial pivoting.
bool Solve(std::vector<double>& a, std::vector<double>& b, int n)
{
    // Both a (stored row by row) and b are overwritten; on success b holds the solution, and after
    // a false return neither is of use.
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int row = col + 1; row < n; ++row) {
            if (std::fabs(a[row * n + col]) > std::fabs(a[pivot * n + col])) {
                pivot = row;
            }
        }
        // Even the largest entry left in the column is practically 0, so the system has no unique
        // solution.
        if (std::fabs(a[pivot * n + col]) < 1e-300) {
            return false;
        }
        for (int k = 0; k < n; ++k) {
            std::swap(a[col * n + k], a[pivot * n + k]);
        }
        // The right-hand side must move along with its row.
        std::swap(b[col], b[pivot]);
        for (int row = col + 1; row < n; ++row) {
            const double factor = a[row * n + col] / a[col * n + col];
            for (int k = col; k < n; ++k) {
                a[row * n + k] -= factor * a[col * n + k];
            }
            b[row] -= factor * b[col];
        }
    }
    // The matrix is now upper triangular, so the unknowns come out from the last to the first,
    // each using those already found.
    for (int row = n - 1; row >= 0; --row) {
        for (int k = row + 1; k < n; ++k) {
            b[row] -= a[row * n + k] * b[k];
        }
        b[row] /= a[row * n + row];
    }
    return true;
}

// Rows marked as off the outline are left out so that they do not pull the fitted ellipse away.
std::vector<OrbitPoint> PointsOnOutline(const PathRows& path)
{
    std::vector<OrbitPoint> points;
    for (int row = 0; row < orbitLength; ++row) {
        if (!Contains(path.offOutline, row)) {
            points.push_back(path.points[row]);
        }
    }
    return points;
}

// Algebraic conic fit with A + C = 1, turned into centre, axes and angle: the start of the geometric fit.
Ellipse ConicFit(const std::vector<OrbitPoint>& points)
{
    std::vector<double> normal(25, 0.0);
    std::vector<double> rhs(5, 0.0);
    for (const OrbitPoint& p : points) {
        const double x = p.x;
        const double y = p.y;
        // Putting C = 1 - A into Ax^2 + Bxy + Cy^2 + Dx + Ey + F = 0 gives A(x^2 - y^2) + Bxy + Dx
        // + Ey + F = -y^2, which is linear in five unknowns. The loop sums up its normal
        // equations. Fixing A + C also rules out the useless solution with all coefficients 0.
        const double row[5] = {x * x - y * y, x * y, x, y, 1};
        for (int i = 0; i < 5; ++i) {
            for (int j = 0; j < 5; ++j) {
                normal[i * 5 + j] += row[i] * row[j];
            }
            rhs[i] += row[i] * -(y * y);
        }
    }
    Solve(normal, rhs, 5);
    const double a = rhs[0];
    const double b = rhs[1];
    const double c = 1 - a;
    const double d = rhs[2];
    const double e = rhs[3];
    const double f = rhs[4];
    Ellipse ellipse;
    // The centre is where both partial derivatives of the conic vanish; for an ellipse this
    // determinant is positive.
    const double det = 4 * a * c - b * b;
    ellipse.centreX = (b * e - 2 * c * d) / det;
    ellipse.centreY = (b * d - 2 * a * e) / det;
    // Seen from the centre the linear terms drop out and the quadratic part equals minus this
    // value. The circle x^2 + y^2 = 4 has A = C = 0.5 and F = -2, so the value is -2 and each
    // semi-axis sqrt(2 / 0.5) = 2.
    const double value = a * ellipse.centreX * ellipse.centreX + b * ellipse.centreX * ellipse.centreY +
                         c * ellipse.centreY * ellipse.centreY + d * ellipse.centreX + e * ellipse.centreY + f;
    // Turning by this angle removes the xy term, so along and across are the coefficients on the
    // ellipse's own axes.
    ellipse.angle = 0.5 * std::atan2(b, a - c);
    const double cs = std::cos(ellipse.angle);
    const double sn = std::sin(ellipse.angle);
    const double along = a * cs * cs + b * cs * sn + c * sn * sn;
    const double across = a * sn * sn - b * cs * sn + c * cs * cs;
    ellipse.axisAlong = std::sqrt(-value / along);
    ellipse.axisAcross = std::sqrt(-value / across);
    return ellipse;
}

// Fills out with one signed distance per point, resizing it as needed, and returns the sum of
// their squares, the cost that FitEllipse lowers.
double Residuals(const Ellipse& e, const std::vector<OrbitPoint>& points, std::vector<double>& out)
{
    out.resize(points.size());
    double sum = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        out[i] = SignedDistanceToEllipse(e, points[i].x, points[i].y);
        sum += out[i] * out[i];
    }
    return sum;
}

// The order must match the array p in FitEllipse, where entry 4 is the angle and gets a step size
// of its own.
Ellipse FromParameters(const double* p)
{
    return Ellipse{p[0], p[1], p[2], p[3], p[4]};
}

bool Inside(const IndexedPicture& picture, int x, int y)
{
    return x >= 0 && y >= 0 && x < picture.width && y < picture.height;
}

// Pixel (x, y) covers the square of side 1 around the point (x, y).
bool OnLine(const IndexedPicture& picture, IndexRange outline, double x, double y)
{
    // Floor of x + 0.5 rounds to the nearest pixel for negative values too: -0.4 gives pixel 0,
    // -0.6 gives -1, which is outside.
    const int px = static_cast<int>(std::floor(x + 0.5));
    const int py = static_cast<int>(std::floor(y + 0.5));
    if (!Inside(picture, px, py)) {
        return false;
    }
    const int index = picture.At(px, py);
    // Crossing pixels belong to both outlines; without them each line would seem broken where the
    // two meet.
    return outline.Holds(index) || crossingIndices.Holds(index);
}

// Midpoint of the run of line pixels along base + u * normal nearest to u = 0, if a run of sensible length is found.
bool CrossSectionMiddle(const IndexedPicture& picture, IndexRange outline, double baseX, double baseY, double nx,
                        double ny, double& middle)
{
    constexpr double reach = 12;
    constexpr double step = 0.05;
    constexpr double longest = 12;
    bool found = false;
    double bestGap = reach;
    double runStart = 0;
    bool inRun = false;
    const int steps = static_cast<int>(2 * reach / step);
    // The extra turn past the last sample counts as off the line, so a run still open there is
    // closed and then rejected as cut off.
    for (int k = 0; k <= steps + 1; ++k) {
        // Computed from k rather than added up, so rounding errors do not build up along the
        // section.
        const double u = -reach + k * step;
        const bool on = k <= steps && OnLine(picture, outline, baseX + u * nx, baseY + u * ny);
        if (on && !inRun) {
            runStart = u;
            inRun = true;
        } else if (!on && inRun) {
            inRun = false;
            const double runEnd = u - step;
            // The gap is 0 when the run spans u = 0, else the distance to its nearer end: a run
            // from 2 to 5 has gap 2 and middle 3.5.
            const double gap = runStart > 0 ? runStart : (runEnd < 0 ? -runEnd : 0);
            // A run that touches the end of the reach is cut off and says nothing about its middle.
            if (runStart > -reach && k <= steps && runEnd - runStart <= longest && gap < bestGap) {
                bestGap = gap;
                // The output is written only when a run qualifies, so callers may read it only
                // after a true return.
                middle = (runStart + runEnd) / 2;
                found = true;
            }
        }
    }
    return found;
}

void Append(std::vector<std::string>& into, const std::vector<std::string>& from)
{
    into.insert(into.end(), from.begin(), from.end());
}

}  // namespace

// The table is built on the first call and lives as long as the program, so callers may keep
// references into it. Rows 36 and 38 of path B stand in both of its lists: the outline check skips
// them, yet the overlay must hide them.
const std::vector<PathRows>& ShippedPaths()
{
    static const std::vector<PathRows> paths = {
        {'A', orbitA, outlineAIndices, {}, Join(Range(35, 39), Range(43, 46))},
        {'B', orbitB, outlineBIndices, {36, 38}, Join(Join({17}, Range(29, 30)), Range(34, 39))},
    };
    return paths;
}

// Turns the point into the ellipse's own axes and measures there; the result is negative inside
// and positive outside. Both semi-axes must be above 0.
double SignedDistanceToEllipse(const Ellipse& ellipse, double x, double y)
{
    const double cs = std::cos(ellipse.angle);
    const double sn = std::sin(ellipse.angle);
    const double dx = x - ellipse.centreX;
    const double dy = y - ellipse.centreY;
    double u = dx * cs + dy * sn;
    double v = -dx * sn + dy * cs;
    double e0 = ellipse.axisAlong;
    double e1 = ellipse.axisAcross;
    // QuadrantDistance needs the longer axis first, so the coordinates are swapped along with the
    // axes.
    if (e0 < e1) {
        std::swap(e0, e1);
        std::swap(u, v);
    }
    // The ellipse is symmetric about both axes, so the absolute values move the point into the
    // first quadrant without changing its distance.
    const double distance = QuadrantDistance(e0, e1, std::fabs(u), std::fabs(v));
    const bool inside = (u / e0) * (u / e0) + (v / e1) * (v / e1) < 1;
    return inside ? -distance : distance;
}

// Starts from ConicFit, whose algebraic error is not a true distance, and then lowers the sum of
// squared distances step by step. A trial replaces p only when it lowers the cost, so the result
// is never worse than the start.
Ellipse FitEllipse(const PathRows& path)
{
    const std::vector<OrbitPoint> points = PointsOnOutline(path);
    const Ellipse start = ConicFit(points);
    double p[5] = {start.centreX, start.centreY, start.axisAlong, start.axisAcross, start.angle};
    std::vector<double> residual;
    std::vector<double> shifted;
    double cost = Residuals(FromParameters(p), points, residual);
    double damping = 1e-3;
    // Levenberg-Marquardt on the orthogonal distances, with a numerical Jacobian.
    for (int iteration = 0; iteration < 100; ++iteration) {
        const std::size_t m = points.size();
        std::vector<double> jacobian(m * 5);
        for (int k = 0; k < 5; ++k) {
            double q[5] = {p[0], p[1], p[2], p[3], p[4]};
            // The angle is in radians and moves far points a long way: 200 pixels from the centre,
            // 1e-6 shifts a point by 0.0002 pixels, about as much as the 1e-4 step of the other
            // parameters.
            const double step = k == 4 ? 1e-6 : 1e-4;
            q[k] += step;
            Residuals(FromParameters(q), points, shifted);
            for (std::size_t i = 0; i < m; ++i) {
                jacobian[i * 5 + k] = (shifted[i] - residual[i]) / step;
            }
        }
        std::vector<double> normal(25, 0.0);
        std::vector<double> gradient(5, 0.0);
        for (std::size_t i = 0; i < m; ++i) {
            for (int r = 0; r < 5; ++r) {
                for (int c = 0; c < 5; ++c) {
                    normal[r * 5 + c] += jacobian[i * 5 + r] * jacobian[i * 5 + c];
                }
                // The minus sign makes the solution a step that is added to p directly.
                gradient[r] -= jacobian[i * 5 + r] * residual[i];
            }
        }
        // Raising the diagonal shortens the step. Strong damping gives small careful moves, weak
        // damping nearly the full Gauss-Newton step.
        for (int r = 0; r < 5; ++r) {
            normal[r * 5 + r] *= 1 + damping;
        }
        if (!Solve(normal, gradient, 5)) {
            break;
        }
        double trial[5];
        for (int k = 0; k < 5; ++k) {
            trial[k] = p[k] + gradient[k];
        }
        const double trialCost = Residuals(FromParameters(trial), points, shifted);
        // After a rejected trial p and residual stay as they were, and the next turn tries again
        // from the same place with ten times the damping. A cost that is not a number also
        // compares false and is rejected.
        if (trialCost < cost) {
            // Must be worked out before cost is overwritten, as it compares the gain with the old
            // cost.
            const bool settled = cost - trialCost < 1e-12 * cost;
            std::copy(trial, trial + 5, p);
            cost = trialCost;
            residual = shifted;
            damping /= 10;
            if (settled) {
                break;
            }
        } else {
            damping *= 10;
        }
    }
    return FromParameters(p);
}

// Finds the line's direction around the point, measures the line's middle on cross-sections to
// both sides, and reads off how far that middle is from the point. It returns noOutlineNear when
// there are too few line pixels or sections to go by.
double DistanceToPaintedMiddle(const IndexedPicture& backdrop, IndexRange outline, int x, int y)
{
    constexpr int window = 8;
    // The line's direction near the point: the principal axis of its pixels in the window.
    double sumX = 0;
    double sumY = 0;
    int count = 0;
    for (int dy = -window; dy <= window; ++dy) {
        for (int dx = -window; dx <= window; ++dx) {
            // The round window gives every direction the same reach; a square one would favour
            // diagonals.
            if (dx * dx + dy * dy <= window * window && OnLine(backdrop, outline, x + dx, y + dy)) {
                sumX += dx;
                sumY += dy;
                ++count;
            }
        }
    }
    if (count < 8) {
        return noOutlineNear;
    }
    // The spread must be taken about the pixels' own mean, since the line need not run through the
    // point.
    const double meanX = sumX / count;
    const double meanY = sumY / count;
    double xx = 0;
    double xy = 0;
    double yy = 0;
    for (int dy = -window; dy <= window; ++dy) {
        for (int dx = -window; dx <= window; ++dx) {
            if (dx * dx + dy * dy <= window * window && OnLine(backdrop, outline, x + dx, y + dy)) {
                xx += (dx - meanX) * (dx - meanX);
                xy += (dx - meanX) * (dy - meanY);
                yy += (dy - meanY) * (dy - meanY);
            }
        }
    }
    // This is the direction of greatest spread. A level line has yy and xy near 0, which gives
    // angle 0, tangent (1, 0) and normal (0, 1).
    const double angle = 0.5 * std::atan2(2 * xy, xx - yy);
    const double tx = std::cos(angle);
    const double ty = std::sin(angle);
    const double nx = -ty;
    const double ny = tx;

    // Midpoints of cross-sections along the line, fitted by m(s) = a + b s + c s^2; |a| is the distance.
    std::vector<double> normal(9, 0.0);
    std::vector<double> rhs(3, 0.0);
    int samples = 0;
    // Up to 25 sections, half a pixel apart, from 6 pixels before the point to 6 after it. Those
    // without a usable run are left out.
    for (int k = -12; k <= 12; ++k) {
        const double s = k * 0.5;
        double middle = 0;
        if (!CrossSectionMiddle(backdrop, outline, x + s * tx, y + s * ty, nx, ny, middle)) {
            continue;
        }
        // The square term takes up the outline's curve. On a bend of radius 50 the line bows by 36
        // / 100 = 0.36 pixels at s = 6, which a plain average of the middles would partly count as
        // distance.
        const double powers[3] = {1, s, s * s};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                normal[i * 3 + j] += powers[i] * powers[j];
            }
            rhs[i] += powers[i] * middle;
        }
        ++samples;
    }
    // Solve runs only when there are enough samples, and leaves the coefficients a, b and c in
    // rhs.
    if (samples < 8 || !Solve(normal, rhs, 3)) {
        return noOutlineNear;
    }
    // The coefficient a is the middle at s = 0, beside the point itself. Its sign depends only on
    // which way the normal happens to point.
    return std::fabs(rhs[0]);
}

// Centres the sphere on each path point and lists, in rising order, the rows where every ball
// pixel falls on an opaque overlay pixel.
std::vector<int> HiddenRows(const IndexedPicture& overlay, const IndexedPicture& sphere, const OrbitPoint* path)
{
    // The key is read from the overlay's top-left pixel, so that pixel must be transparent;
    // CheckKeyPixels makes sure of it.
    const int key = overlay.At(0, 0);
    std::vector<int> rows;
    for (int row = 0; row < orbitLength; ++row) {
        const int left = path[row].x - sphereHalf;
        const int top = path[row].y - sphereHalf;
        // A row counts as hidden until one ball pixel shows, and both loops stop at the first that
        // does.
        bool hidden = true;
        for (int j = 0; j < sphereSize && hidden; ++j) {
            for (int i = 0; i < sphereSize && hidden; ++i) {
                if (sphere.At(i, j) == key) {
                    continue;
                }
                // A ball pixel beyond the overlay's edge has nothing over it and counts as
                // showing. The bounds test must come first, as it guards the read.
                hidden = Inside(overlay, left + i, top + j) && overlay.At(left + i, top + j) != key;
            }
        }
        if (hidden) {
            rows.push_back(row);
        }
    }
    return rows;
}

std::vector<std::string> CheckSizes(const PictureSet& set)
{
    std::vector<std::string> faults;
    const struct {
        const char* name;
        const IndexedPicture& picture;
        int width;
        int height;
    } expected[] = {
        {"backdrop", set.backdrop.picture, pictureWidth, pictureHeight},
        {"overlay", set.overlay.picture, pictureWidth, pictureHeight},
        {"sphere", set.sphere.picture, sphereSize, sphereSize},
    };
    for (const auto& e : expected) {
        if (e.picture.width != e.width || e.picture.height != e.height) {
            faults.push_back(std::string(e.name) + " is " + std::to_string(e.picture.width) + " x " +
                             std::to_string(e.picture.height) + ", expected " + std::to_string(e.width) + " x " +
                             std::to_string(e.height));
        }
    }
    return faults;
}

// Tests one palette by itself. CheckSharedPalette calls it for the backdrop only, since the other
// two palettes must then equal that one.
std::vector<std::string> CheckPaletteEntries(const Palette& palette)
{
    std::vector<std::string> faults;
    if (palette[0] != Rgb{0, 0, 0}) {
        faults.push_back("palette entry 0 is not black");
    }
    if (palette[255] != Rgb{255, 255, 255}) {
        faults.push_back("palette entry 255 is not white");
    }
    if (palette[keyIndex] != keyColour) {
        faults.push_back(Format("palette entry 244 is (%.0f, %.0f, %.0f), expected (8, 8, 255)",
                                palette[keyIndex].red, palette[keyIndex].green, palette[keyIndex].blue));
    }
    // With a second entry of this colour, anything that looks for the key by colour could not tell
    // the two apart.
    for (int i = 0; i < 256; ++i) {
        if (i != keyIndex && palette[i] == keyColour) {
            faults.push_back("palette entry " + std::to_string(i) + " has the key colour (8, 8, 255) too");
        }
    }
    return faults;
}

std::vector<std::string> CheckSharedPalette(const PictureSet& set)
{
    std::vector<std::string> faults = CheckPaletteEntries(set.backdrop.palette);
    const struct {
        const char* name;
        const Palette& palette;
    } others[] = {{"overlay", set.overlay.palette}, {"sphere", set.sphere.palette}};
    for (const auto& other : others) {
        for (int i = 0; i < 256; ++i) {
            if (other.palette[i] != set.backdrop.palette[i]) {
                faults.push_back(std::string(other.name) + " palette entry " + std::to_string(i) +
                                 " differs from the backdrop's");
                // One differing entry per picture is reported; a shifted palette would otherwise
                // give up to 256 messages.
                break;
            }
        }
    }
    return faults;
}

// Indices 0 and 255 hold black and white and must not appear in any picture. Only the first such
// pixel of each picture is reported, as found ends both loops.
std::vector<std::string> CheckReservedIndicesUnused(const PictureSet& set)
{
    std::vector<std::string> faults;
    const struct {
        const char* name;
        const IndexedPicture& picture;
    } pictures[] = {{"backdrop", set.backdrop.picture}, {"overlay", set.overlay.picture}, {"sphere", set.sphere.picture}};
    for (const auto& p : pictures) {
        for (int y = 0; y < p.picture.height; ++y) {
            bool found = false;
            for (int x = 0; x < p.picture.width && !found; ++x) {
                const int index = p.picture.At(x, y);
                if (index == 0 || index == 255) {
                    faults.push_back(std::string(p.name) + " pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                     ") uses index " + std::to_string(index));
                    found = true;
                }
            }
            if (found) {
                break;
            }
        }
    }
    return faults;
}

std::vector<std::string> CheckKeyPixels(const PictureSet& set)
{
    std::vector<std::string> faults;
    const IndexedPicture& overlay = set.overlay.picture;
    const IndexedPicture& sphere = set.sphere.picture;
    // HiddenRows takes this pixel as its key, so a wrong index here would upset its results as
    // well.
    if (overlay.At(0, 0) != keyIndex) {
        faults.push_back("overlay top-left pixel is index " + std::to_string(overlay.At(0, 0)) + ", expected 244");
    }
    // The ball is round, so the four corners of its square must be transparent.
    const int corners[4][2] = {{0, 0}, {sphereSize - 1, 0}, {0, sphereSize - 1}, {sphereSize - 1, sphereSize - 1}};
    for (const auto& corner : corners) {
        if (sphere.At(corner[0], corner[1]) != keyIndex) {
            faults.push_back("sphere corner (" + std::to_string(corner[0]) + ", " + std::to_string(corner[1]) +
                             ") is not the key index 244");
        }
    }
    if (sphere.At(sphereHalf, sphereHalf) == keyIndex) {
        faults.push_back("sphere centre pixel is the key index: the ball would not show");
    }
    return faults;
}

std::vector<std::string> CheckSpherePadding(const IndexedPicture& sphere)
{
    std::vector<std::string> faults;
    const int padLength = StoredRowLength(sphere.width) - sphere.width;
    // The 30-pixel rows are stored as 32 bytes. The early return matters because the loop below
    // indexes rowPadding by this length.
    if (padLength != 2 || sphere.rowPadding.size() != static_cast<std::size_t>(padLength) * sphere.height) {
        faults.push_back("sphere rows are not padded by 2 bytes to 32");
        return faults;
    }
    for (int y = 0; y < sphere.height; ++y) {
        for (int k = 0; k < padLength; ++k) {
            const int index = sphere.rowPadding[static_cast<std::size_t>(y) * padLength + k];
            if (index == keyIndex || index == 0 || index == 255) {
                faults.push_back("sphere row " + std::to_string(y) + " padding byte " + std::to_string(k) +
                                 " is index " + std::to_string(index));
            }
        }
    }
    return faults;
}

// In the backdrop the key index is an ordinary colour and has to occur: the first pixel found with
// it passes the check.
std::vector<std::string> CheckOutlineIndices(const IndexedPicture& backdrop)
{
    for (int index : backdrop.pixels) {
        if (index == keyIndex) {
            return {};
        }
    }
    return {"backdrop outlines use no pixel of the key index 244"};
}

// Measures each path point against its painted outline, apart from the rows listed in offOutline,
// and reports every row that is too far away.
std::vector<std::string> CheckPathsOnOutline(const IndexedPicture& backdrop)
{
    std::vector<std::string> faults;
    for (const PathRows& path : ShippedPaths()) {
        for (int row = 0; row < orbitLength; ++row) {
            if (Contains(path.offOutline, row)) {
                continue;
            }
            const double distance =
                DistanceToPaintedMiddle(backdrop, path.outline, path.points[row].x, path.points[row].y);
            // The sentinel is tested first, so that a missing outline is reported as such and not
            // printed as a distance.
            if (distance >= noOutlineNear) {
                faults.push_back(std::string("path ") + path.name + " row " + std::to_string(row) +
                                 " has no painted outline near it");
            } else if (distance > outlineTolerance) {
                faults.push_back(std::string("path ") + path.name + Format(" row %.0f is %.1f px from the outline",
                                                                             row, distance));
            }
        }
    }
    return faults;
}

// Compares both ways: a row that is hidden but should show is a fault, and so is one that shows
// but should be hidden.
std::vector<std::string> CheckHiddenRows(const IndexedPicture& overlay, const IndexedPicture& sphere)
{
    std::vector<std::string> faults;
    for (const PathRows& path : ShippedPaths()) {
        const std::vector<int> hidden = HiddenRows(overlay, sphere, path.points);
        for (int row = 0; row < orbitLength; ++row) {
            const bool isHidden = Contains(hidden, row);
            if (isHidden != Contains(path.hidden, row)) {
                faults.push_back(std::string("path ") + path.name + " row " + std::to_string(row) +
                                 (isHidden ? " is hidden by the overlay, but should show"
                                           : " shows past the overlay, but should be hidden"));
            }
        }
    }
    return faults;
}

std::vector<std::string> CheckPictureSet(const PictureSet& set)
{
    std::vector<std::string> faults = CheckSizes(set);
    if (!faults.empty()) {
        return faults;
    }
    Append(faults, CheckSharedPalette(set));
    Append(faults, CheckReservedIndicesUnused(set));
    Append(faults, CheckKeyPixels(set));
    Append(faults, CheckSpherePadding(set.sphere.picture));
    Append(faults, CheckOutlineIndices(set.backdrop.picture));
    Append(faults, CheckPathsOnOutline(set.backdrop.picture));
    Append(faults, CheckHiddenRows(set.overlay.picture, set.sphere.picture));
    return faults;
}

// Shortens runs of consecutive rows, so 35, 36, 37, 38, 39, 43 becomes "35-39, 43". The rows must
// be in rising order, as HiddenRows returns them; an empty list gives "none".
std::string DescribeRows(const std::vector<int>& rows)
{
    std::string text;
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        // Moves j to the last row of the run that starts at i; a lone row leaves j equal to i and
        // gets no dash.
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) {
            ++j;
        }
        if (!text.empty()) {
            text += ", ";
        }
        text += std::to_string(rows[i]);
        if (j > i) {
            text += "-" + std::to_string(rows[j]);
        }
        i = j + 1;
    }
    return text.empty() ? "none" : text;
}
