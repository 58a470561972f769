/*
 * The line renderer is found and styled once at creation, then left disabled. A found event
 * subscribes to that marker's status changes, places the four corners from its printed size and
 * applies the present status; later status events only switch and recolour the line. One marker at
 * most is subscribed at a time, and the subscription ends on its lost event, on a found for
 * another marker or on destruction.
 */
#include "experiences/codetag/CodetagOutline.h"

#include "trekora/CodetagBehaviour.h"
#include "zelto/Application.h"
#include "zelto/AssetStore.h"
#include "zelto/SceneObject.h"
#include "zelto/Transform.h"
#include "zelto/TypeRegistry.h"
#include "zelto/render/Material.h"
#include "zelto/render/Shader.h"

using trekora::Status;

ZELTO_COMPONENT(CodetagOutline, "CodetagOutline") {
    t.Operation("OnCodetagFound", &CodetagOutline::OnCodetagFound);
    t.Operation("OnCodetagLost", &CodetagOutline::OnCodetagLost);
}

void CodetagOutline::OnCreate() {
    // The search comes first, because the setup styles the line found here and skips that part
    // when there is none.
    mLineRenderer = FindInSubtree<zelto::LineRenderer>(true);
    SetupCodetagBorderOutline();
}

void CodetagOutline::OnDestroy() { Unsubscribe(); }

void CodetagOutline::SetupCodetagBorderOutline() {
    zelto::Transform& t = transform();
    t.localPosition = zelto::Vector3::zero();
    t.SetLocalEulerAngles({0, 0, 0});
    // Undo the marker's own x and z scale, so the line keeps its width; a
    // zero scale is left alone rather than made infinite.
    const zelto::Vector3 s = t.localScale;
    t.localScale = {s.x != 0 ? 1.0f / s.x : 1.0f, 1.0f, s.z != 0 ? 1.0f / s.z : 1.0f};

    zelto::LineRenderer* line = mLineRenderer.get();
    if (!line) return;
    line->SetEnabled(false);
    line->shadowMode = zelto::ShadowMode::Off;
    line->takesShadows = false;
    auto shader = zelto::Shader::Find(zelto::AssetStore::Of(engine()), "Unlit/Color");
    // An existing material is kept and only gets the shader; a line without one gets its own.
    if (auto material = line->material()) {
        material->SetShader(shader);
    } else {
        auto own = std::make_shared<zelto::Material>(shader);
        own->name = "CodetagOutline";
        line->SetMaterial(std::move(own));
    }
    // Fully transparent until the first status that shows the line sets a colour.
    if (auto material = line->material()) material->SetColor(zelto::Color{0, 0, 0, 0});
    // Four points are enough for four edges, since the loop flag joins the last corner to the
    // first.
    line->SetPointCount(4);
    line->loop = true;
    line->pointsInWorldSpace = false;
    // The profile is 1 along the whole line, so the width is LINE_WIDTH everywhere.
    line->widthProfile = zelto::ValueCurve({{0, 1}, {1, 1}});
    line->widthScale = LINE_WIDTH;
}

void CodetagOutline::OnCodetagFound(trekora::CodetagBehaviour* marker) {
    if (!marker) return;
    // A second found without a lost keeps the one subscription.
    if (mSubscribedMarker.get() != marker) {
        Unsubscribe();
        zelto::Ref<CodetagOutline> self(this);
        mStatusListener = marker->OnTargetStatusChanged.Subscribe([self](trekora::Observer* o, trekora::TargetStatus s) {
            if (CodetagOutline* outline = self.get()) outline->OnTargetStatusChanged(o, s);
        });
        mSubscribedMarker = marker;
    }
    // Done on every found, even for the marker already subscribed, so the corners follow its
    // present printed size.
    SetBorderPositions(marker);
    // The event reports later changes, so the status the marker has now must be applied here.
    UpdateLineRenderer(marker->targetStatus());
}

void CodetagOutline::OnCodetagLost(trekora::CodetagBehaviour* marker) {
    // A lost for a marker other than the subscribed one leaves the subscription alone.
    if (marker && mSubscribedMarker.get() == marker) Unsubscribe();
}

// The fields are cleared even if the marker is already gone, so calling this twice is harmless.
void CodetagOutline::Unsubscribe() {
    if (trekora::CodetagBehaviour* marker = mSubscribedMarker.get())
        marker->OnTargetStatusChanged.Unsubscribe(mStatusListener);
    mSubscribedMarker.reset();
    mStatusListener = 0;
}

void CodetagOutline::OnTargetStatusChanged(trekora::Observer*, trekora::TargetStatus status) {
    UpdateLineRenderer(status);
}

void CodetagOutline::SetBorderPositions(trekora::CodetagBehaviour* marker) {
    zelto::LineRenderer* line = mLineRenderer.get();
    if (!line || !marker) return;
    // Half the line width is added on each side, so the line's inner edge runs along the marker's
    // edge. For a size of 0.05 and a width of 0.003, hx is 0.025 + 0.0015 = 0.0265.
    const float m = line->widthScale;
    const float hx = marker->PrintedSize.x / 2 + m / 2;
    const float hy = marker->PrintedSize.y / 2 + m / 2;
    const zelto::Vector3 corners[4] = {{-hx, HEIGHT_ABOVE_MARKER, hy},
                                       {hx, HEIGHT_ABOVE_MARKER, hy},
                                       {hx, HEIGHT_ABOVE_MARKER, -hy},
                                       {-hx, HEIGHT_ABOVE_MARKER, -hy}};
    line->AssignPositions(corners, 4);
}

// Extended tracking is tested first and shows the line everywhere. Without a pose it is hidden,
// and other statuses depend on the editor check. The colour is set only when the line is shown.
void CodetagOutline::UpdateLineRenderer(trekora::TargetStatus status) {
    zelto::LineRenderer* line = mLineRenderer.get();
    if (!line) return;
    const bool extended = status.Status == Status::EXTENDED_TRACKED;
    bool show;
    if (extended) show = true;
    else if (status.Status == Status::NO_POSE) show = false;
    else show = zelto::Application::Of(engine()).inEditor();
    line->SetEnabled(show);
    if (!show) return;
    if (auto material = line->material())
        material->SetColor(extended ? zelto::Color{0, 1, 0, 1} : zelto::Color{0, 1, 1, 1});
}
