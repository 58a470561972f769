/*
 * Turns a grey picture into a target entry, and a list of entries into bytes and back.
 * ComputeTargetFeatures builds one entry, Serialize writes the list field by field, and Load hands
 * a file's bytes to Parse, which walks them once from front to back through a Reader. Serialize
 * and Parse must agree on the order and width of each field, because the format has no tags or
 * offsets to recover by. Parse throws at the first fault, so a caller gets a complete database or
 * none.
 */
#include "trekora/live/vision/ImageTargetDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include <opencv2/core/utility.hpp>
#include <opencv2/features2d.hpp>

#include "zelto/DataFile.h"
#include "zelto/TypeRegistry.h"

namespace trekora {

namespace {

constexpr char kMagic[8] = {'K', 'O', 'R', 'V', 'T', 'D', 'B', '\n'};
constexpr uint32_t kVersion = 1;

// Little-endian, whatever the machine.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}
void PutU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}
void PutF32(std::string& out, float f) {
    // The bit pattern travels as an integer, so floats get the same byte order as the counts;
    // memcpy reads it without breaking the aliasing rules.
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(out, v);
}
void PutF64(std::string& out, double d) {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    PutU64(out, v);
}

// A cursor over bytes it doesn't own: both the bytes and the name must outlive it. Only Take moves
// mAt, and only after Need has passed, so mAt never exceeds the size and the subtractions in Need
// and left() can't wrap.
class Reader {
public:
    Reader(std::string_view bytes, const std::string& name) : mBytes(bytes), mName(name) {}
    [[noreturn]] void Fail(const std::string& reason) const {
        throw zelto::LoadError(mName + ": " + reason + " (at byte " + std::to_string(mAt) + ")");
    }
    void Need(size_t n, const char* what) const {
        // Compared with what is left rather than as mAt + n, which could overflow for a huge n.
        if (mBytes.size() - mAt < n) Fail(std::string("truncated: ") + what + " is cut short");
    }
    const char* Take(size_t n, const char* what) {
        Need(n, what);
        const char* p = mBytes.data() + mAt;
        mAt += n;
        return p;
    }
    uint32_t U32(const char* what) {
        // Unsigned bytes, so that one above 0x7f isn't sign-extended into the higher bits. The
        // bytes 02 01 00 00 give 2 + 256 = 258.
        const auto* p = reinterpret_cast<const unsigned char*>(Take(4, what));
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    uint64_t U64(const char* what) {
        const auto* p = reinterpret_cast<const unsigned char*>(Take(8, what));
        uint64_t v = 0;
        // Starts from the last byte, the most significant, and shifts it up as the lower ones
        // follow.
        for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
        return v;
    }
    float F32(const char* what) {
        const uint32_t v = U32(what);
        float f;
        std::memcpy(&f, &v, 4);
        // NaN must stop here: it compares false with everything and would slip through Parse's
        // test for features outside the picture.
        if (!std::isfinite(f)) Fail(std::string(what) + " is not a finite number");
        return f;
    }
    double F64(const char* what) {
        const uint64_t v = U64(what);
        double d;
        std::memcpy(&d, &v, 8);
        if (!std::isfinite(d)) Fail(std::string(what) + " is not a finite number");
        return d;
    }
    size_t left() const { return mBytes.size() - mAt; }

private:
    std::string_view mBytes;
    const std::string& mName;
    size_t mAt = 0;
};

// Bytes of one feature record: x, y, size, angle, response (float32) and the level (uint32).
constexpr size_t kFeatureRecordBytes = 5 * 4 + 4;

}  // namespace

ImageTargetDatabase ImageTargetDatabase::Load(const std::filesystem::path& file) {
    return Parse(zelto::ReadDataFile(file, "the target database", zelto::limits::kDataFileBytes), file.string());
}

ImageTargetDatabase ImageTargetDatabase::Parse(std::string_view bytes, const std::string& name) {
    Reader in(bytes, name);
    const char* magic = in.Take(sizeof kMagic, "the file's signature");
    if (std::memcmp(magic, kMagic, sizeof kMagic) != 0) in.Fail("not a target database (its signature is wrong)");
    const uint32_t version = in.U32("the version");
    if (version != kVersion)
        in.Fail("version " + std::to_string(version) + " is not known (this reader knows " + std::to_string(kVersion) +
                ")");
    const uint32_t count = in.U32("the target count");
    if (count == 0 || count > kMaxTargets)
        in.Fail("the target count " + std::to_string(count) + " is out of range (1 to " + std::to_string(kMaxTargets) +
                ")");
    ImageTargetDatabase db;
    std::set<std::string, std::less<>> names;
    for (uint32_t t = 0; t < count; ++t) {
        TargetEntry e;
        const uint32_t nameBytes = in.U32("a target's name length");
        if (nameBytes == 0 || nameBytes > kMaxTargetNameBytes)
            in.Fail("target " + std::to_string(t) + ": the name's length " + std::to_string(nameBytes) +
                    " is out of range (1 to " + std::to_string(kMaxTargetNameBytes) + ")");
        e.name.assign(in.Take(nameBytes, "a target's name"), nameBytes);
        // Unsigned again: as signed chars, bytes from 0x80 up would be negative and count as
        // control characters. This way UTF-8 names pass.
        for (unsigned char c : e.name)
            if (c < 0x20 || c == 0x7f) in.Fail("target " + std::to_string(t) + ": the name holds a control character");
        // Find returns the first match, so a second entry of the same name could never be reached
        // by it.
        if (!names.insert(e.name).second) in.Fail("the target \"" + e.name + "\" is there twice");
        const std::string who = "target \"" + e.name + "\": ";
        e.width = in.F64("a target's width");
        e.height = in.F64("a target's height");
        if (!(e.width > 0 && e.width <= 100 && e.height > 0 && e.height <= 100))
            in.Fail(who + "its printed size must be above 0 and at most 100 metres a side");
        // A stored value too large for int turns negative here and fails the lower bound below.
        e.pictureWidth = int(in.U32("a picture's width"));
        e.pictureHeight = int(in.U32("a picture's height"));
        if (e.pictureWidth < 16 || e.pictureHeight < 16 || e.pictureWidth > kMaxTargetPicturePixels ||
            e.pictureHeight > kMaxTargetPicturePixels)
            in.Fail(who + "its picture size must be 16 to " + std::to_string(kMaxTargetPicturePixels) +
                    " pixels a side");
        const uint32_t features = in.U32("a feature count");
        if (features == 0 || features > kMaxTargetFeatures)
            in.Fail(who + "the feature count " + std::to_string(features) + " is out of range (1 to " +
                    std::to_string(kMaxTargetFeatures) + ")");
        // Checked before anything is allocated for them.
        in.Need(size_t(features) * (kFeatureRecordBytes + kTargetDescriptorBytes), "a target's features");
        e.features.resize(features);
        for (TargetFeature& f : e.features) {
            f.x = in.F32("a feature's x");
            f.y = in.F32("a feature's y");
            f.size = in.F32("a feature's size");
            f.angle = in.F32("a feature's angle");
            f.response = in.F32("a feature's response");
            const uint32_t level = in.U32("a feature's level");
            // Whole coordinates are pixel centres, so the picture reaches half a pixel beyond
            // them: at a width of 640, x may run from -0.5 to 639.5.
            if (f.x < -0.5f || f.y < -0.5f || f.x > float(e.pictureWidth) - 0.5f || f.y > float(e.pictureHeight) - 0.5f)
                in.Fail(who + "a feature lies outside its picture");
            if (!(f.size > 0) || level > 31) in.Fail(who + "a feature's size or level is out of range");
            f.level = int(level);
        }
        const char* d = in.Take(size_t(features) * kTargetDescriptorBytes, "a target's descriptors");
        const auto* bytesOf = reinterpret_cast<const uint8_t*>(d);
        e.descriptors.assign(bytesOf, bytesOf + size_t(features) * kTargetDescriptorBytes);
        // Widened before multiplying; the size limits above keep it to 4096 * 4096 bytes, and Take
        // confirms they are there before the copy.
        const size_t pixels = size_t(e.pictureWidth) * size_t(e.pictureHeight);
        const auto* picture = reinterpret_cast<const uint8_t*>(in.Take(pixels, "a target's picture"));
        e.picture.assign(picture, picture + pixels);
        db.targets.push_back(std::move(e));
    }
    if (in.left() != 0) in.Fail(std::to_string(in.left()) + " bytes follow the last target");
    return db;
}

// Writes what Parse reads, but checks nothing: entries must already keep Parse's limits, or the
// result will be refused on reading.
std::string ImageTargetDatabase::Serialize() const {
    std::string out(kMagic, sizeof kMagic);
    PutU32(out, kVersion);
    PutU32(out, uint32_t(targets.size()));
    for (const TargetEntry& e : targets) {
        PutU32(out, uint32_t(e.name.size()));
        out += e.name;
        PutF64(out, e.width);
        PutF64(out, e.height);
        PutU32(out, uint32_t(e.pictureWidth));
        PutU32(out, uint32_t(e.pictureHeight));
        PutU32(out, uint32_t(e.features.size()));
        for (const TargetFeature& f : e.features) {
            PutF32(out, f.x);
            PutF32(out, f.y);
            PutF32(out, f.size);
            PutF32(out, f.angle);
            PutF32(out, f.response);
            PutU32(out, uint32_t(f.level));
        }
        // Neither block has a length of its own. Parse derives them from the feature count and the
        // picture size, so the vectors must hold exactly 32 bytes a feature and one byte a pixel.
        out.append(reinterpret_cast<const char*>(e.descriptors.data()), e.descriptors.size());
        out.append(reinterpret_cast<const char*>(e.picture.data()), e.picture.size());
    }
    return out;
}

// Exact, case-sensitive match; null when there is none. The pointer leads into targets and is good
// only until that vector changes.
const TargetEntry* ImageTargetDatabase::Find(std::string_view name) const {
    for (const TargetEntry& e : targets)
        if (e.name == name) return &e;
    return nullptr;
}

TargetEntry ComputeTargetFeatures(std::string name, double width, double height, const uint8_t* gray,
                                  int pictureWidth, int pictureHeight, size_t stride,
                                  const TargetFeatureOptions& options) {
    // Wraps the caller's pixels without a copy, so they must stay valid during the call. The cast
    // only satisfies cv::Mat's constructor; the picture is not written to.
    const cv::Mat picture(pictureHeight, pictureWidth, CV_8U, const_cast<uint8_t*>(gray), stride);
    // Four times as many candidates as kept, then the strongest of each
    // cell of a grid in turn: features spread over the whole print (a
    // tracker sees part of it at times), in an order whose every prefix is
    // spread too.
    auto orb = cv::ORB::create(options.features * 4, 1.2f, options.levels, 19, 0, 2, cv::ORB::HARRIS_SCORE, 31,
                               options.fastThreshold);
    std::vector<cv::KeyPoint> candidates;
    cv::Mat candidateDescriptors;
    orb->detectAndCompute(picture, cv::noArray(), candidates, candidateDescriptors);
    constexpr int kCellsAcross = 12, kCellsDown = 8;
    std::vector<std::vector<int>> cells(kCellsAcross * kCellsDown);
    for (int i = 0; i < int(candidates.size()); ++i) {
        const cv::Point2f p = candidates[size_t(i)].pt;
        // In a 640 x 480 picture a keypoint at (320, 300) falls in column 320 * 12 / 640 = 6 and
        // row 300 * 8 / 480 = 5, which is cell 5 * 12 + 6 = 66. The clamp keeps a point on the far
        // edge in the last cell.
        const int cx = std::clamp(int(p.x * kCellsAcross / pictureWidth), 0, kCellsAcross - 1);
        const int cy = std::clamp(int(p.y * kCellsDown / pictureHeight), 0, kCellsDown - 1);
        cells[size_t(cy * kCellsAcross + cx)].push_back(i);
    }
    // Stable, so equal responses keep the detector's order and the result stays repeatable.
    for (auto& cell : cells)
        std::stable_sort(cell.begin(), cell.end(), [&](int a, int b) {
            return candidates[size_t(a)].response > candidates[size_t(b)].response;
        });
    std::vector<int> order;
    // Round `rank` takes the next strongest of each cell that still has one. With 700 wanted and
    // every one of the 96 cells well filled, seven rounds give 672 and the eighth takes 28 more
    // from the top rows.
    for (size_t rank = 0; order.size() < size_t(options.features); ++rank) {
        bool any = false;
        for (const auto& cell : cells) {
            if (rank >= cell.size()) continue;
            any = true;
            if (order.size() < size_t(options.features)) order.push_back(cell[rank]);
        }
        // All cells are used up: without this the loop would never end on a picture with fewer
        // candidates than wanted.
        if (!any) break;
    }
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors(int(order.size()), candidateDescriptors.cols, CV_8U);
    for (size_t i = 0; i < order.size(); ++i) {
        keypoints.push_back(candidates[size_t(order[i])]);
        // Descriptors are picked by the same index as the keypoints, so row i still belongs to
        // feature i.
        candidateDescriptors.row(order[i]).copyTo(descriptors.row(int(i)));
    }
    TargetEntry e;
    e.name = std::move(name);
    e.width = width;
    e.height = height;
    e.pictureWidth = pictureWidth;
    e.pictureHeight = pictureHeight;
    // Row by row, because `stride` may exceed the width: the padding is dropped and the stored
    // picture is tightly packed, as Parse expects.
    for (int y = 0; y < pictureHeight; ++y) e.picture.insert(e.picture.end(), picture.ptr<uint8_t>(y), picture.ptr<uint8_t>(y) + pictureWidth);
    for (size_t i = 0; i < keypoints.size(); ++i) {
        const cv::KeyPoint& k = keypoints[i];
        e.features.push_back({k.pt.x, k.pt.y, k.size, k.angle, k.response, k.octave});
        const uint8_t* row = descriptors.ptr<uint8_t>(int(i));
        e.descriptors.insert(e.descriptors.end(), row, row + kTargetDescriptorBytes);
    }
    return e;
}

}  // namespace trekora
