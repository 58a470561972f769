/*
 * Records what a run shows and does as lines of JSON. Events from the scene manager, the
 * application and the log arrive through subscriptions, while texts and watched objects are
 * compared at frame end with what was last written, so an entry appears only on a change. Both
 * ways go through Write, which formats a line and appends it to a buffer under a mutex, and Flush
 * hands that buffer to the file descriptor. Start creates the trace as an engine service and Stop
 * must detach it before dropping it, while the services it listens to can still be reached.
 */
#include "zelto/Trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

#include "zelto/Application.h"
#include "zelto/Log.h"
#include "zelto/SceneManager.h"
#include "zelto/anim/Animator.h"
#include "zelto/anim/AnimatorGraph.h"
#include "zelto/render/Material.h"
#include "zelto/render/Renderer.h"
#include "zelto/render/Shader.h"
#include "zelto/render/Texture.h"
#include "zelto/ui/Canvas.h"
#include "zelto/ui/CanvasGroup.h"
#include "zelto/ui/RectTransform.h"
#include "zelto/ui/Text.h"
#include "zelto/ui/UiNodes.h"

namespace zelto {

namespace {

// Figures rounded so that float noise does not read as a change.
double Round(double v, double scale) { return std::round(v * scale) / scale; }

// Three decimals, the precision that SameColor's tolerance is matched to.
nlohmann::ordered_json ColorJson(Color c) {
    return {Round(c.r, 1e3), Round(c.g, 1e3), Round(c.b, 1e3), Round(c.a, 1e3)};
}

nlohmann::ordered_json VectorJson(Vector3 v) { return {Round(v.x, 1e4), Round(v.y, 1e4), Round(v.z, 1e4)}; }

// Within what the entries show (three decimals).
bool SameColor(Color a, Color b) {
    // Half of the last decimal shown. The comparison is with the colour last written, not last
    // frame's, so a slow fade still adds up: at 0.0002 a frame the difference reaches 0.0006 on
    // the third frame and gives an entry.
    constexpr float e = 0.0005f;
    return std::fabs(a.r - b.r) < e && std::fabs(a.g - b.g) < e && std::fabs(a.b - b.b) < e && std::fabs(a.a - b.a) < e;
}

// Walks up from the object and puts each parent's name in front, giving "Canvas/Panel/Label" for a
// label two levels down.
std::string PathOf(const SceneObject& go) {
    std::string path = go.name();
    for (Transform* t = go.transform().parent(); t; t = t->parent()) path = t->sceneObject().name() + "/" + path;
    return path;
}

// Generation in the high half and index in the low half, so the same index under a new generation
// is a different key. Generation 2 with index 5 gives 0x200000005.
uint64_t KeyOf(Handle h) { return (uint64_t(h.generation) << 32) | h.index; }

// The active scene wins when both scenes have an object at the path.
SceneObject* FindObject(Engine& engine, std::string_view path) {
    if (SceneObject* go = engine.activeScene().Find(path)) return go;
    return engine.persistentScene().Find(path);
}

// Log lines of the run, as entries.
class TraceSink : public LogSink {
public:
    explicit TraceSink(Trace& trace) : mTrace(trace) {}
    void Write(LogLevel level, std::string_view text) override {
        mTrace.Write("log", {{"level", ToString(level)}, {"text", text}});
    }

private:
    // Not owned: the trace takes its sink off the log before it goes away.
    Trace& mTrace;
};

}  // namespace

// Splits at the last colon, so a path may itself hold colons as long as the kind is spelled out:
// "A:b:rect" is the path "A:b" with the kind rect, while "A:b" alone fails with the unknown kind
// "b". With no colon the whole option is the path and the kind is pose. On success `error` is left
// untouched.
std::optional<TraceWatch> TraceWatch::Parse(std::string_view option, std::string& error) {
    TraceWatch w;
    const auto colon = option.rfind(':');
    w.path = std::string(option.substr(0, colon));
    const std::string_view what = colon == std::string_view::npos ? "pose" : option.substr(colon + 1);
    if (what == "pose")
        w.what = What::Pose;
    else if (what == "rect")
        w.what = What::Rect;
    else if (what == "animator")
        w.what = What::Animator;
    else if (what == "material")
        w.what = What::Material;
    else {
        error = "--watch " + std::string(option) + ": unknown kind '" + std::string(what) +
                "' (pose, rect, animator or material)";
        return std::nullopt;
    }
    // Reached by an empty option and by one such as ":rect", where the kind is good but nothing
    // stands before the colon.
    if (w.path.empty()) {
        error = "--watch " + std::string(option) + ": no object path";
        return std::nullopt;
    }
    return w;
}

// Descriptor 1 is stdout, which the trace borrows and does not close. A file is emptied on
// opening, so an earlier trace at the same path is lost. The engine holds the trace by shared
// pointer; the returned pointer is only a view that ends with Stop.
Trace* Trace::Start(Engine& engine, const std::filesystem::path& file, const TraceRun& run, std::string& error) {
    int fd = 1;
    const bool toStdout = file == "-";
    if (!toStdout) {
        fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            error = "cannot open the trace file '" + file.string() + "': " + std::strerror(errno);
            return nullptr;
        }
    }
    Trace& trace = engine.Set(std::make_shared<Trace>(engine, fd, !toStdout));
    Fields fields{{"version", run.version}, {"scene", run.scene}, {"fps", run.fps}};
    if (run.seed) fields["seed"] = *run.seed;
    trace.Write("run", fields);
    // Puts the run entry in the file at once, so even a run that dies in its first frame says what
    // it was.
    trace.Flush();
    return &trace;
}

// Does nothing when tracing is off. Detach comes first because the destructor leaves the engine's
// services alone and so would not unsubscribe from them.
void Trace::Stop(Engine& engine) {
    if (Trace* trace = Find(engine)) {
        trace->Detach();
        trace->Flush();
        engine.Unset<Trace>();
    }
}

Trace::Trace(Engine& engine, int fd, bool ownsFd) : mEngine(&engine), mFd(fd), mOwnsFd(ownsFd) {
    mBuffer.reserve(4096);
    Subscribe();
}

Trace::~Trace() {
    // The engine's other services may be going too: only what is the trace's own is touched here.
    if (mLogSink) Log::RemoveSink(mLogSink);
    // Comes after the sink is removed and before the descriptor is closed, so the last buffered
    // lines still have somewhere to go.
    Flush();
    if (mOwnsFd) ::close(mFd);
}

// The exchanges leave null and 0 behind, so the destructor that follows does not remove the sink a
// second time.
void Trace::Detach() {
    if (mLogSink) Log::RemoveSink(std::exchange(mLogSink, nullptr));
    if (mHook) mEngine->RemoveHook(std::exchange(mHook, 0));
    if (auto* scenes = mEngine->Get<SceneManager>()) scenes->sceneSteps.Unsubscribe(mSceneListener);
    if (auto* app = mEngine->Get<Application>()) {
        app->addressOpened.Unsubscribe(mUrlListener);
        app->pauseChanged.Unsubscribe(mPauseListener);
    }
}

// Runs once, from the constructor. A scene manager or application that the engine does not have at
// that moment is skipped and not looked for later, so they must be in place before the trace
// starts if their events are wanted. The callbacks capture this trace, which is why Detach has to
// take them off while it is alive.
void Trace::Subscribe() {
    mHook = mEngine->AddHook(FramePhase::FrameEnd, [this] { EndFrame(); });
    if (auto* scenes = mEngine->Get<SceneManager>())
        mSceneListener = scenes->sceneSteps.Subscribe([this](const SceneStep& step) {
            Write(std::string("scene_") + ToString(step.what),
                  {{"name", step.name}, {"buildIndex", step.buildIndex}, {"how", ToString(step.how)}});
        });
    if (auto* app = mEngine->Get<Application>()) {
        mUrlListener = app->addressOpened.Subscribe([this](const std::string& url) { Write("url_opened", {{"url", url}}); });
        mPauseListener = app->pauseChanged.Subscribe([this](bool paused) { Write(paused ? "app_paused" : "app_resumed"); });
    }
    mLogSink = std::make_shared<TraceSink>(*this);
    Log::AddSink(mLogSink);
}

// Time is rounded to microseconds, so 1/60 s reads 0.016667. Fields are assigned by key: one
// called "frame", "time" or "kind" would replace the common value in its place rather than add a
// second key.
std::string Trace::Line(int64_t frame, double time, std::string_view kind, const Fields& fields) {
    Fields entry{{"frame", frame}, {"time", Round(time, 1e6)}, {"kind", kind}};
    for (const auto& [key, value] : fields.items()) entry[key] = value;
    // Texts that are not valid UTF-8 are written with replacement characters rather than lost.
    return entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The time is scaled game time, which stands still at a time scale of 0; the frame number still
// tells such entries apart.
void Trace::Write(std::string_view kind, const Fields& fields) {
    Append(Line(mEngine->frame(), mEngine->time().time(), kind, fields));
}

// The lock covers only the buffer. The line is formatted before it is taken, so threads wait for
// each other just for the copy, or for a flush in progress.
void Trace::Append(const std::string& line) {
    std::lock_guard lock(mMutex);
    mBuffer += line;
    mBuffer += '\n';
}

// Starts with an empty last value, which no dumped JSON equals, so the first scan that finds the
// object writes its value.
void Trace::AddWatch(TraceWatch watch) { mWatches.push_back(Watched{std::move(watch), {}, false}); }

void Trace::EndFrame() {
    ScanTexts();
    if (!mWatches.empty()) ScanWatches();
    for (auto& scan : mScans) scan(*this);
    // The request can still stand on later frames; the flag keeps the entry to one per trace.
    if (mEngine->quitRequested() && !mQuitWritten) {
        mQuitWritten = true;
        Write("quit", {{"exitCode", mEngine->exitCode()}});
    }
    Flush();
}

// The lock is held until the whole buffer is out, so a line from another thread lands wholly
// before or after this batch. The loop picks up after a short write and retries one that a signal
// interrupted.
void Trace::Flush() {
    std::lock_guard lock(mMutex);
    // One write per frame: a run killed between writes leaves whole lines only.
    size_t done = 0;
    while (done < mBuffer.size()) {
        const ssize_t n = ::write(mFd, mBuffer.data() + done, mBuffer.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // a full disk or a closed pipe: the trace is lost, the run goes on
        done += size_t(n);
    }
    // Cleared after a failed write too; otherwise a full disk would make the buffer grow for the
    // rest of the run.
    mBuffer.clear();
}

// Works by marking: each text found is stamped with this scan's number, and entries left with an
// older number are gone. Changed texts are gathered first and written last, after the hidden ones.
void Trace::ScanTexts() {
    ++mScan;
    mChanged.clear();
    size_t seen = 0;
    UiNodes& nodes = UiNodes::Of(*mEngine);
    // Walks each root canvas's tree: inactive objects and disabled nested
    // canvases hide their subtrees. The canvas groups' alpha is carried down
    // as CanvasGroup::AlphaAt reads it upwards, so no text looks up its parents.
    auto visit = [&](auto& self, Transform& t, float groupAlpha) -> void {
        SceneObject& go = t.sceneObject();
        if (!go.activeInTree()) return;
        if (const UiNode* node = nodes.Find(go)) {
            // Returning here skips the children as well, so a disabled canvas hides all texts
            // below it.
            if (node->canvas && !node->canvas->enabled()) return;
            // A canvas with its own stack order starts again at full alpha, cutting off the groups
            // above it. A group on the same object is applied afterwards and still counts.
            if (node->canvas && node->canvas->ownStackOrder) groupAlpha = 1.0f;
            // Nested groups multiply: 0.5 inside 0.5 gives 0.25, but 0.5 if the inner one ignores
            // outer groups.
            if (node->group) groupAlpha = node->group->ignoresOuterGroups ? node->group->alpha : groupAlpha * node->group->alpha;
            if (node->graphic)
                if (const TextGraphic* text = node->graphic->asText(); text && !text->text.empty()) {
                    Color drawn = text->color * text->rendererColor();
                    drawn.a *= groupAlpha;
                    // Less alpha than this would show as 0.000, so a text that has faded out
                    // counts as hidden and is reported so, even though its object is still active.
                    if (drawn.a > 0.0005f) {
                        auto [it, added] = mTexts.try_emplace(KeyOf(text->handle()));
                        ShownText& shown = it->second;
                        // Counts each entry once per scan even if it is reached twice; the
                        // comparison with the map's size below depends on that.
                        if (shown.seen != mScan) ++seen;
                        shown.seen = mScan;
                        if (added || shown.text != text->text || !SameColor(shown.color, drawn)) {
                            shown.text = text->text;
                            shown.color = drawn;
                            if (added) {
                                // Path and order are set only when the text appears. Renaming or
                                // moving the object later does not change them until the text has
                                // been hidden and shown again.
                                shown.path = PathOf(go);
                                shown.order = mNextOrder++;
                            }
                            mChanged.push_back(&shown);
                        }
                    }
                }
        }
        // Parent before children, and children by index, which gives the entries their order.
        for (int i = 0; i < t.childCount(); ++i) self(self, *t.GetChild(i), groupAlpha);
    };
    // Nested canvases are reached through their outermost one, so starting from them too would
    // visit their texts twice.
    for (Canvas* canvas : Canvas::All(*mEngine))
        if (canvas->isOutermostCanvas()) visit(visit, canvas->sceneObject().transform(), 1.0f);
    // What went first, in the order it was shown, so that a scene's texts
    // leave before the next scene's arrive in the same frame.
    mHidden.clear();
    // New texts are counted as well, so equal numbers mean that nothing has gone and the map need
    // not be walked. With three known texts and two found, 2 differs from 3 and the missing one is
    // looked for.
    if (seen != mTexts.size())
        for (auto& [key, shown] : mTexts)
            if (shown.seen != mScan) mHidden.push_back(key);
    if (!mHidden.empty()) {
        // The map's own order means nothing, so the keys are sorted by when each text was first
        // shown.
        std::sort(mHidden.begin(), mHidden.end(),
                  [this](uint64_t a, uint64_t b) { return mTexts[a].order < mTexts[b].order; });
        for (uint64_t key : mHidden) {
            const ShownText& gone = mTexts[key];
            Write("text_hidden", {{"path", gone.path}, {"text", gone.text}});
            // Erased only after the entry is written, since `gone` refers into the map. The
            // pointers in mChanged stay valid because they point to texts found in this scan, and
            // those are not erased.
            mTexts.erase(key);
        }
    }
    for (const ShownText* shown : mChanged)
        Write("text_shown", {{"path", shown->path}, {"text", shown->text}, {"color", ColorJson(shown->color)}});
}

// Looks each path up again every frame, so an object that is destroyed and made anew under the
// same path is picked up without a new watch.
void Trace::ScanWatches() {
    for (Watched& w : mWatches) {
        SceneObject* go = FindObject(*mEngine, w.watch.path);
        Fields value;
        if (!go) {
            // Not found before either: a path that has yet to appear stays silent instead of being
            // reported lost every frame.
            if (!w.found) continue;
            w.found = false;
            // Forgetting the value makes the object's return write an entry even if nothing about
            // it has changed.
            w.last.clear();
            Write("watch_lost", {{"path", w.watch.path}});
            continue;
        }
        w.found = true;
        const char* what = "pose";
        if (w.watch.what == TraceWatch::What::Pose) {
            const Transform& t = go->transform();
            const Quaternion q = t.rotation();
            value = {{"position", VectorJson(t.position())},
                     {"rotation", {Round(q.x, 1e4), Round(q.y, 1e4), Round(q.z, 1e4), Round(q.w, 1e4)}}};
        } else if (w.watch.what == TraceWatch::What::Animator) {
            what = "animator";
            // The parameters by name; none when the object has no animator or controller.
            Fields params = Fields::object();
            if (const Animator* animator = go->FindComponent<Animator>()) {
                const auto& declared = animator->parameters();
                for (size_t i = 0; i < declared.size(); ++i)
                    params[declared[i].name] = Round(animator->ParameterValue(i), 1e4);
            }
            value = {{"parameters", params}};
        } else if (w.watch.what == TraceWatch::What::Material) {
            what = "material";
            // The first renderer's material, else a UI graphic's own.
            std::shared_ptr<Material> material;
            const Renderer* renderer = go->FindComponent<Renderer>();
            if (renderer) material = renderer->slotMaterial();
            if (!material)
                if (const Graphic* graphic = go->FindComponent<Graphic>()) material = graphic->material;
            Fields props = Fields::object();
            // Without a shader there are no declared properties to read; the material's name is
            // still written, with an empty property list.
            if (material && material->shader()) {
                for (const ShaderProperty& p : material->shader()->properties()) {
                    switch (p.type) {
                        case ShaderValueType::Float:
                        case ShaderValueType::Int: props[p.name] = Round(material->GetFloat(p.id), 1e4); break;
                        case ShaderValueType::Vector:
                        case ShaderValueType::Color: {
                            const Color c = material->GetColor(p.id);
                            props[p.name] = {Round(c.r, 1e4), Round(c.g, 1e4), Round(c.b, 1e4), Round(c.a, 1e4)};
                            break;
                        }
                        case ShaderValueType::Texture: {
                            const auto texture = material->GetTexture(p.id);
                            // An empty texture slot is written as null, so clearing a texture
                            // shows as a change.
                            props[p.name] = texture ? Fields(texture->name) : Fields(nullptr);
                            break;
                        }
                    }
                }
            }
            value = {{"material", material ? Fields(material->name) : Fields(nullptr)}, {"properties", props}};
            // Whether the renderer draws: enabled on an active object.
            if (renderer) value["drawn"] = renderer->activeAndEnabled();
        } else {
            what = "rect";
            // An object with a plain transform gives a null rect, which tells it apart from a path
            // that finds nothing.
            auto* rt = dynamic_cast<RectTransform*>(&go->transform());
            if (!rt) {
                value = {{"rect", nullptr}};
            } else {
                Vector3 corners[4];
                rt->ReadWorldCorners(corners);
                const Rect r = rt->rect();
                value = {{"rect", {Round(r.x, 1e3), Round(r.y, 1e3), Round(r.width, 1e3), Round(r.height, 1e3)}},
                         {"worldCorners", {VectorJson(corners[0]), VectorJson(corners[2])}}};
            }
        }
        // Compares the rounded text and not the raw numbers: a position going from 1.00001 to
        // 1.00003 rounds to 1.0 both times and writes nothing.
        std::string dumped = value.dump();
        if (dumped == w.last) continue;
        w.last = std::move(dumped);
        Fields fields{{"path", w.watch.path}, {"what", what}};
        for (const auto& [key, v] : value.items()) fields[key] = v;
        Write("watch", fields);
    }
}

}  // namespace zelto
