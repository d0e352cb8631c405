// Fits the palette ranges to the artwork's colours and dithers every pixel into its range.
#include "tools/pictures/quantize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "tools/pictures/noise.h"
#include "tools/pictures/picture_checks.h"

namespace {

// Fits a shared palette to the layers' colours, then turns each layer into palette indices. For
// each group but Key, BuildPalette gathers samples, lets MedianCut find starting centres and
// Refine move them, and rounds the results into the indices GroupIndices lists. ReduceLayer
// chooses from those same lists, so it needs a palette that BuildPalette has already filled.
// Fitting works on floats from 0 to 1, dithering on the 0 to 255 scale, and both compare colours
// by squared RGB distance.
struct Sample {
    float red;
    float green;
    float blue;
    // Scales the sample's pull on spreads, medians and means; it plays no part in choosing the
    // nearest centre.
    float weight;
};

float Channel(const Sample& s, int channel)
{
    return channel == 0 ? s.red : (channel == 1 ? s.green : s.blue);
}

float Distance(const Sample& a, const Sample& b)
{
    const float dr = a.red - b.red;
    const float dg = a.green - b.green;
    const float db = a.blue - b.blue;
    return dr * dr + dg * dg + db * db;
}

// One box of median cut: the samples it holds and the weighted spread that decides which box splits next.
struct Box {
    std::vector<std::uint32_t> members;
    double spread = 0;
    int widestChannel = 0;
};

// Spread is the weighted sum of squared deviations over the three channels, not divided by the
// weight, so heavily populated boxes tend to split first. Two samples of weight 1 with reds 0 and
// 1 give 1 - 1 * 1 / 2 = 0.5.
void Measure(Box& box, const std::vector<Sample>& samples)
{
    double weight = 0;
    double sum[3] = {0, 0, 0};
    double squares[3] = {0, 0, 0};
    for (std::uint32_t m : box.members) {
        for (int c = 0; c < 3; ++c) {
            const double v = Channel(samples[m], c);
            sum[c] += samples[m].weight * v;
            squares[c] += samples[m].weight * v * v;
        }
        weight += samples[m].weight;
    }
    box.spread = 0;
    // Starting below zero lets channel 0 win even when no channel varies; on a tie the earlier
    // channel stays.
    double widest = -1;
    for (int c = 0; c < 3; ++c) {
        const double variance = weight > 0 ? squares[c] - sum[c] * sum[c] / weight : 0;
        box.spread += variance;
        if (variance > widest) {
            widest = variance;
            box.widestChannel = c;
        }
    }
    // Rounding could leave a lone sample with a tiny positive spread. Forcing zero keeps MedianCut
    // from picking a box it cannot cut in two.
    if (box.members.size() < 2) {
        box.spread = 0;
    }
}

Sample Mean(const std::vector<std::uint32_t>& members, const std::vector<Sample>& samples)
{
    double sum[3] = {0, 0, 0};
    double weight = 0;
    for (std::uint32_t m : members) {
        sum[0] += samples[m].weight * samples[m].red;
        sum[1] += samples[m].weight * samples[m].green;
        sum[2] += samples[m].weight * samples[m].blue;
        weight += samples[m].weight;
    }
    if (weight <= 0) {
        return {0, 0, 0, 0};
    }
    return {static_cast<float>(sum[0] / weight), static_cast<float>(sum[1] / weight),
            static_cast<float>(sum[2] / weight), 1};
}

// Splits the box with the largest spread until there are count boxes or none has any spread left,
// so it may return fewer centres than asked for. It starts with one box and so returns at least
// one centre.
std::vector<Sample> MedianCut(const std::vector<Sample>& samples, int count)
{
    std::vector<Box> boxes(1);
    for (std::uint32_t i = 0; i < samples.size(); ++i) {
        boxes[0].members.push_back(i);
    }
    Measure(boxes[0], samples);
    while (static_cast<int>(boxes.size()) < count) {
        std::size_t pick = 0;
        for (std::size_t b = 1; b < boxes.size(); ++b) {
            if (boxes[b].spread > boxes[pick].spread) {
                pick = b;
            }
        }
        if (boxes[pick].spread <= 0) {
            break;
        }
        Box& box = boxes[pick];
        const int channel = box.widestChannel;
        // Equal values fall back to the sample index, which makes the order total and the cut
        // independent of how the library sorts ties.
        std::sort(box.members.begin(), box.members.end(), [&](std::uint32_t a, std::uint32_t b) {
            const float va = Channel(samples[a], channel);
            const float vb = Channel(samples[b], channel);
            return va < vb || (va == vb && a < b);
        });
        double half = 0;
        for (std::uint32_t m : box.members) {
            half += samples[m].weight;
        }
        half /= 2;
        // The cut stops at the member that would bring the running weight up to half, and that
        // member goes to the upper box. With weights 3, 1, 1, 1 half is 3, so the cut stays at 0
        // and the clamp lifts it to 1; both boxes thus hold at least one member.
        std::size_t cut = 0;
        for (double running = 0; cut + 1 < box.members.size() && running + samples[box.members[cut]].weight < half;
             ++cut) {
            running += samples[box.members[cut]].weight;
        }
        cut = std::clamp<std::size_t>(cut, 1, box.members.size() - 1);
        Box upper;
        upper.members.assign(box.members.begin() + static_cast<std::ptrdiff_t>(cut), box.members.end());
        box.members.resize(cut);
        Measure(box, samples);
        Measure(upper, samples);
        // This may reallocate boxes and leave the reference box dangling, so both halves are
        // measured before it.
        boxes.push_back(std::move(upper));
    }
    std::vector<Sample> centres;
    for (const Box& box : boxes) {
        centres.push_back(Mean(box.members, samples));
    }
    return centres;
}

// Lloyd's iterations; the first fixedCount centres stay where they are.
void Refine(std::vector<Sample>& centres, std::size_t fixedCount, const std::vector<Sample>& samples)
{
    // Each pass assigns all samples to their nearest centre before moving any. Fixed centres still
    // collect samples, which keeps those colours from pulling on the movable ones. A centre that
    // gets no samples stays where it is.
    for (int iteration = 0; iteration < 8; ++iteration) {
        std::vector<std::vector<std::uint32_t>> members(centres.size());
        for (std::uint32_t i = 0; i < samples.size(); ++i) {
            std::size_t best = 0;
            float bestDistance = Distance(samples[i], centres[0]);
            for (std::size_t c = 1; c < centres.size(); ++c) {
                const float d = Distance(samples[i], centres[c]);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = c;
                }
            }
            members[best].push_back(i);
        }
        for (std::size_t c = fixedCount; c < centres.size(); ++c) {
            if (!members[c].empty()) {
                centres[c] = Mean(members[c], samples);
            }
        }
    }
}

std::uint8_t ToByte(float v)
{
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

// Key is absent because its single index gets its colour directly and ReduceLayer skips its
// pixels.
constexpr PixelGroup paletteGroups[] = {PixelGroup::General, PixelGroup::OutlineA, PixelGroup::OutlineB,
                                        PixelGroup::Crossing};

// Holds each rank from 0 to 15 once, spread so that neighbouring cells get distant ranks.
constexpr int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

}  // namespace

std::vector<int> GroupIndices(PixelGroup group)
{
    auto range = [](IndexRange r) {
        std::vector<int> indices;
        for (int i = r.first; i <= r.last; ++i) {
            indices.push_back(i);
        }
        return indices;
    };
    switch (group) {
    case PixelGroup::Key:
        return {keyIndex};
    case PixelGroup::OutlineA:
        return range(outlineAIndices);
    case PixelGroup::OutlineB:
        return range(outlineBIndices);
    case PixelGroup::Crossing:
        return range(crossingIndices);
    case PixelGroup::General:
        break;
    }
    // General takes what the three ranges leave between 1 and 254, so 0 and 255 are never handed
    // out here.
    std::vector<int> indices;
    for (int i = 1; i < 255; ++i) {
        if (!outlineAIndices.Holds(i) && !outlineBIndices.Holds(i) && !crossingIndices.Holds(i)) {
            indices.push_back(i);
        }
    }
    return indices;
}

Palette BuildPalette(const std::vector<WeightedLayer>& layers)
{
    Palette palette{};
    palette[255] = Rgb{255, 255, 255};
    palette[keyIndex] = keyColour;
    constexpr std::size_t samplesWanted = 60000;
    for (PixelGroup group : paletteGroups) {
        std::size_t available = 0;
        for (const WeightedLayer& w : layers) {
            available += static_cast<std::size_t>(std::count(w.layer->group.begin(), w.layer->group.end(), group));
        }
        // Integer division makes the thinning coarse: 119999 pixels give stride 1 and all are
        // kept, while 150000 give stride 2 and roughly half are kept.
        const std::uint32_t stride = static_cast<std::uint32_t>(std::max<std::size_t>(1, available / samplesWanted));
        std::vector<Sample> samples;
        for (const WeightedLayer& w : layers) {
            for (std::uint32_t i = 0; i < w.layer->group.size(); ++i) {
                if (w.layer->group[i] == group && MixBits(i) % stride == 0) {
                    const Colour c = w.layer->colour[i];
                    samples.push_back({c.red, c.green, c.blue, w.weight});
                }
            }
        }
        const std::vector<int> indices = GroupIndices(group);
        const bool holdsKey = std::find(indices.begin(), indices.end(), keyIndex) != indices.end();
        std::vector<Sample> centres;
        // When the group's range includes the key index, the key colour joins as a fixed first
        // centre. It uses up one entry, so MedianCut is asked for one fewer.
        if (holdsKey) {
            centres.push_back({keyColour.red / 255.0f, keyColour.green / 255.0f, keyColour.blue / 255.0f, 1});
        }
        const std::size_t fixedCount = centres.size();
        if (!samples.empty()) {
            const std::vector<Sample> cut = MedianCut(samples, static_cast<int>(indices.size() - fixedCount));
            centres.insert(centres.end(), cut.begin(), cut.end());
            Refine(centres, fixedCount, samples);
        }
        // Entries left over by a group with fewer colours than entries repeat its last colour.
        std::size_t next = fixedCount;
        for (int index : indices) {
            if (index == keyIndex) {
                continue;
            }
            // Without samples the entries become mid grey (0.5 gives byte 128), or start from the
            // key colour if that is the only centre.
            const Sample c = centres.empty() ? Sample{0.5f, 0.5f, 0.5f, 1} : centres[std::min(next, centres.size() - 1)];
            ++next;
            Rgb entry{ToByte(c.red), ToByte(c.green), ToByte(c.blue)};
            // The key colour belongs to the key index alone.
            if (entry == keyColour) {
                entry.green = static_cast<std::uint8_t>(entry.green + 1);
            }
            palette[index] = entry;
        }
    }
    return palette;
}

// Works out a sorted mix of 16 indices once per group and colour, then lets the pixel's position
// select one of them.
IndexedPicture ReduceLayer(const Layer& layer, const Palette& palette)
{
    IndexedPicture picture;
    picture.width = layer.width;
    picture.height = layer.height;
    // Filling with the key index first means Key pixels can simply be skipped below.
    picture.pixels.assign(layer.colour.size(), keyIndex);

    // Indexed by the group's enum value, which must therefore stay below 5.
    std::array<std::vector<int>, 5> indices;
    for (PixelGroup group : paletteGroups) {
        indices[static_cast<int>(group)] = GroupIndices(group);
    }
    std::unordered_map<std::uint32_t, std::array<std::uint8_t, 16>> mixes;
    for (int y = 0; y < layer.height; ++y) {
        for (int x = 0; x < layer.width; ++x) {
            const std::size_t i = layer.Index(x, y);
            const PixelGroup group = layer.group[i];
            if (group == PixelGroup::Key) {
                continue;
            }
            const Colour c = layer.colour[i];
            const std::uint8_t r = ToByte(c.red);
            const std::uint8_t g = ToByte(c.green);
            const std::uint8_t b = ToByte(c.blue);
            // The group sits above the three colour bytes because the same colour has different
            // candidates in different groups.
            const std::uint32_t key = (static_cast<std::uint32_t>(group) << 24) | (r << 16) | (g << 8) | b;
            auto found = mixes.find(key);
            if (found == mixes.end()) {
                std::array<std::uint8_t, 16> mix{};
                float error[3] = {0, 0, 0};
                const float target[3] = {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)};
                // Each choice aims at the target plus 0.6 of the error gathered so far, so the mix
                // drifts back towards the target. For a grey of 100 with greys 90 and 120 to
                // choose from, the attempts are 100, 106 and 94, giving 90, 120 and 90; the error
                // is then 0 and the cycle repeats. Sixteen choices hold 90 eleven times and 120
                // five times, averaging about 99.4.
                for (std::uint8_t& choice : mix) {
                    const float attempt[3] = {target[0] + 0.6f * error[0], target[1] + 0.6f * error[1],
                                              target[2] + 0.6f * error[2]};
                    int best = indices[static_cast<int>(group)][0];
                    float bestDistance = 1e30f;
                    for (int index : indices[static_cast<int>(group)]) {
                        const float dr = attempt[0] - palette[index].red;
                        const float dg = attempt[1] - palette[index].green;
                        const float db = attempt[2] - palette[index].blue;
                        const float d = dr * dr + dg * dg + db * db;
                        if (d < bestDistance) {
                            bestDistance = d;
                            best = index;
                        }
                    }
                    choice = static_cast<std::uint8_t>(best);
                    error[0] += target[0] - palette[best].red;
                    error[1] += target[1] - palette[best].green;
                    error[2] += target[2] - palette[best].blue;
                }
                // Integer weights adding up to 1000 keep the comparison exact; white gives 255000.
                auto luma = [&](std::uint8_t index) {
                    const Rgb e = palette[index];
                    return 299 * e.red + 587 * e.green + 114 * e.blue;
                };
                // Running from dark to light lets a matrix rank act as a brightness threshold:
                // with eleven dark and five light choices, ranks 11 to 15 come out light. Ties go
                // by index to keep the order fixed.
                std::sort(mix.begin(), mix.end(), [&](std::uint8_t a, std::uint8_t b2) {
                    return luma(a) < luma(b2) || (luma(a) == luma(b2) && a < b2);
                });
                found = mixes.emplace(key, mix).first;
            }
            // The matrix repeats every four pixels from the layer's origin, so an aligned 4 x 4
            // block of one colour and group uses each of the 16 choices once.
            picture.pixels[i] = found->second[bayer[y & 3][x & 3]];
        }
    }
    return picture;
}
