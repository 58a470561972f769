// The renderer drawing small scenes made in code into a 200 x 200 headless
// frame: canvas order and group alpha, batching, text shaping, materials'
// blending and queues, and texture uploads.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/zelto/ui/UiFixture.h"
#include "zelto/AssetStore.h"
#include "zelto/gl/FontAtlas.h"
#include "zelto/gl/FrameRenderer.h"
#include "zelto/gl/GlContext.h"
#include "zelto/render/Camera.h"
#include "zelto/render/Light.h"
#include "zelto/render/LineRenderer.h"
#include "zelto/render/ParticleEmitter.h"
#include "zelto/render/Material.h"
#include "zelto/render/MeshRenderer.h"
#include "zelto/render/ModelFile.h"
#include "zelto/render/ModelWriter.h"
#include "zelto/render/Shader.h"
#include "zelto/render/Sprite.h"
#include "zelto/render/Texture.h"
#include "zelto/ui/CanvasGroup.h"
#include "zelto/ui/Image.h"
#include "zelto/ui/RawImage.h"
#include "zelto/ui/Text.h"

namespace {

using namespace zelto;

struct Rgba {
    int r, g, b, a;
};

class FrameRendererTest : public testsupport::UiTest {
protected:
    FrameRendererTest() {
        Screen::Of(engine).SetNaturalResolution(200, 200);
        std::string error;
        context = gl::MakeHeadlessContext(error);
        if (!context) {
            ADD_FAILURE() << "no headless GL context: " << error;
            return;
        }
        renderer = gl::FrameRenderer::Create(engine, *context, error);
        if (!renderer) ADD_FAILURE() << error;
    }

    // Draws the frame and returns the pixel at (x, y) from the top-left.
    Rgba Draw(int x, int y) {
        renderer->DrawFrame();
        context->ReadPixels(pixels);
        const size_t i = (size_t(y) * 200 + size_t(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    Image* Box(Canvas* canvas, Vector2 centre, Vector2 size, Color color) {
        auto* go = MakeBox("Box", &canvas->transform(), centre, size);
        auto* image = go->Attach<Image>();
        image->color = color;
        return image;
    }
    Camera* MakeCamera(Color background) {
        auto* go = engine.CreateSceneObject("Camera");
        go->transform().SetPosition({0, 0, -10});
        auto* cam = go->Attach<Camera>();
        cam->clearMode = CameraClear::FlatColor;
        cam->backgroundColor = background;
        return cam;
    }
    std::shared_ptr<Material> MakeMaterial(const std::string& shader, Color color) {
        auto m = std::make_shared<Material>(Shader::Find(AssetStore::Of(engine), shader));
        m->SetColor(color);
        return m;
    }
    MeshRenderer* MakeQuad(float z, std::shared_ptr<Material> material) {
        auto* go = engine.CreateSceneObject("Quad");
        go->transform().SetPosition({0, 0, z});
        go->transform().localScale = {30, 30, 1};
        auto* r = go->Attach<MeshRenderer>();
        r->mesh = "Quad";
        r->SetSlotMaterial(std::move(material));
        return r;
    }

    bool LoggedError() const {
        for (const auto& e : log->entries())
            if (e.level == LogLevel::Error) return true;
        return false;
    }

    std::unique_ptr<gl::GlContext> context;
    std::unique_ptr<gl::FrameRenderer> renderer;
    std::vector<uint8_t> pixels;
};

void ExpectNear(Rgba got, Rgba want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 3) << what;
    EXPECT_NEAR(got.g, want.g, 3) << what;
    EXPECT_NEAR(got.b, want.b, 3) << what;
}

TEST_F(FrameRendererTest, CanvasesDrawInStackOrderAndGroupsFadeTheirSubtree) {
    ASSERT_TRUE(renderer);
    Canvas* top = MakeCanvas("Top", 5);
    Canvas* bottom = MakeCanvas("Bottom", 0);  // enabled later, but lower in the stack
    Image* red = Box(top, {0, 0}, {100, 100}, Color::red());
    Box(bottom, {0, 0}, {200, 200}, Color::green());
    ExpectNear(Draw(100, 100), {255, 0, 0, 255}, "the higher stack order on top");
    ExpectNear(Draw(5, 5), {0, 255, 0, 255}, "the lower canvas around it");

    auto* group = red->sceneObject().Attach<CanvasGroup>();
    group->alpha = 0.5f;
    ExpectNear(Draw(100, 100), {128, 128, 0, 255}, "half the group's alpha");
    red->SetRenderedAlpha(0.5f);
    ExpectNear(Draw(100, 100), {64, 191, 0, 255}, "the renderer's alpha times the group's");
    group->alpha = 0;
    ExpectNear(Draw(100, 100), {0, 255, 0, 255}, "a transparent group hides its subtree");
}

TEST_F(FrameRendererTest, GraphicsSharingATextureAreOneDrawCall) {
    ASSERT_TRUE(renderer);
    Canvas* canvas = MakeCanvas("Canvas");
    // Plain fills and text share the glyph atlas: one run, however many there are.
    for (int i = 0; i < 10; ++i) {
        Box(canvas, {float(i * 10 - 50), 0}, {8, 8}, Color::white());
        auto* label = MakeBox("Label", &canvas->transform(), {0, float(i * 10 - 50)}, {180, 10})->Attach<Text>();
        label->SetText("Experiências");
        label->fontSize = 8;
    }
    Draw(0, 0);
    EXPECT_EQ(renderer->lastFrame().drawCalls, 1);

    // A picture of its own texture in the middle of the order splits the run in three.
    auto texture = std::make_shared<PixelTexture>(2, 2, false);
    texture->Fill({0, 0, 255, 255});
    auto* pic = MakeBox("Picture", &canvas->transform(), {0, 0}, {20, 20})->Attach<Image>();
    pic->sprite = Sprite::Create(texture, {0, 0, 2, 2});
    pic->sceneObject().transform().SetChildIndex(5);
    Draw(0, 0);
    EXPECT_EQ(renderer->lastFrame().drawCalls, 3);
}

TEST(FontAtlasTest, PortugueseTextShapesWithTheFontsOwnGlyphs) {
    std::string error;
    auto font = gl::FontAtlas::Open("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", error);
    ASSERT_TRUE(font) << error;
    std::vector<gl::ShapedGlyph> out;
    struct Case {
        const char* what;
        std::vector<uint32_t> text;
        size_t glyphs;
    };
    const Case cases[] = {
        {"Experiências, precomposed", {'E', 'x', 'p', 'e', 'r', 'i', 0xEA, 'n', 'c', 'i', 'a', 's'}, 12},
        // e followed by a combining circumflex: one glyph in a font that has the composed one.
        {"Experiências, decomposed", {'E', 'x', 'p', 'e', 'r', 'i', 'e', 0x302, 'n', 'c', 'i', 'a', 's'}, 12},
        {"Câmera, não, Catálogo", {'C', 0xE2, 'm', 'e', 'r', 'a', ' ', 'n', 0xE3, 'o', ' ', 'C', 'a', 't', 0xE1}, 15},
    };
    for (const Case& c : cases) {
        const float width = font->Shape(c.text.data(), int(c.text.size()), 32, out);
        ASSERT_EQ(out.size(), c.glyphs) << c.what;
        for (const auto& g : out) {
            EXPECT_NE(g.glyph, 0u) << c.what << ": a character the font lacks";
            EXPECT_GT(g.advance, 0) << c.what;
        }
        EXPECT_GT(width, 32 * 0.3f * float(c.glyphs)) << c.what;
    }
    // Sizes past what is rasterised scale the glyphs up; sizes that are no size draw nothing.
    const uint32_t word[] = {'A', 'R'};
    const float at200 = font->Shape(word, 2, 200, out);
    const float huge = font->Shape(word, 2, 200000, out);
    EXPECT_NEAR(huge / at200, 1000.0f, 20.0f);
    // A capital A of DejaVu Sans is about 0.68 of the size wide.
    EXPECT_GT(out[0].width, 200000 * 0.5f);
    EXPECT_LT(out[0].width, 200000 * 0.8f);
    for (float none : {0.0f, -5.0f, std::nanf("")}) {
        EXPECT_EQ(font->Shape(word, 2, none, out), 0.0f);
        EXPECT_TRUE(out.empty());
    }
    // The accent sits above the x-height: ê reaches higher than e.
    const uint32_t e[] = {'e'}, ecirc[] = {0xEA};
    font->Shape(e, 1, 32, out);
    const float eTop = out[0].y + out[0].height;
    font->Shape(ecirc, 1, 32, out);
    EXPECT_GT(out[0].y + out[0].height, eTop + 3);
}

TEST_F(FrameRendererTest, RichTextUnderlineAndColourDraw) {
    ASSERT_TRUE(renderer);
    Canvas* canvas = MakeCanvas("Canvas");
    auto* text = MakeBox("Label", &canvas->transform(), {0, 0}, {200, 60})->Attach<Text>();
    text->fontSize = 40;
    text->color = Color::white();
    text->alignment = TextAlign::Center;
    auto countColoured = [&](auto pred) {
        Draw(0, 0);
        int n = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            if (pred(pixels[i], pixels[i + 1], pixels[i + 2])) ++n;
        return n;
    };
    text->SetText("__");
    const int plainUnderscores = countColoured([](int r, int, int) { return r > 128; });
    text->SetText("<u>  </u>");
    EXPECT_GT(countColoured([](int r, int, int) { return r > 128; }), 20) << "an underline under spaces";
    text->SetText("<color=#FF0000>ê</color>");
    EXPECT_GT(countColoured([](int r, int g, int) { return r > 128 && g < 60; }), 30) << "red text";
    EXPECT_EQ(countColoured([](int r, int g, int b) { return r > 200 && g > 200 && b > 200; }), 0);
    EXPECT_GT(plainUnderscores, 20);
    // <size> draws its run at its own size: four times the size, many times the ink.
    text->fontSize = 10;
    text->SetText("M");
    const int small = countColoured([](int r, int, int) { return r > 128; });
    text->SetText("<size=40>M</size>");
    EXPECT_GT(countColoured([](int r, int, int) { return r > 128; }), small * 8);
    // <b> takes the bold face: the same letters, more ink.
    text->fontSize = 30;
    text->SetText("Mmm");
    const int regular = countColoured([](int r, int, int) { return r > 128; });
    text->SetText("<b>Mmm</b>");
    EXPECT_GT(countColoured([](int r, int, int) { return r > 128; }), regular * 6 / 5);
    // <i> takes the oblique face: a stroke that stands upright leans right, its top past its foot.
    text->fontSize = 50;
    auto lean = [&](const char* markup) {
        text->SetText(markup);
        Draw(0, 0);
        double x[2] = {0, 0};
        int n[2] = {0, 0};
        int top = 200, bottom = -1;
        for (int y = 0; y < 200; ++y)
            for (int px = 0; px < 200; ++px)
                if (pixels[(size_t(y) * 200 + size_t(px)) * 4] > 128) top = std::min(top, y), bottom = std::max(bottom, y);
        for (int y = top; y <= bottom; ++y)
            for (int px = 0; px < 200; ++px)
                if (pixels[(size_t(y) * 200 + size_t(px)) * 4] > 128) {
                    const int half = y < (top + bottom) / 2 ? 0 : 1;
                    x[half] += px;
                    ++n[half];
                }
        return n[0] && n[1] ? x[0] / n[0] - x[1] / n[1] : 0.0;
    };
    EXPECT_NEAR(lean("l"), 0.0, 1.0) << "upright";
    EXPECT_GT(lean("<i>l</i>"), 2.5) << "leaning";
    EXPECT_GT(lean("<b><i>l</i></b>"), 2.5) << "bold and leaning";
}

TEST_F(FrameRendererTest, MaterialsBlendByQueueAndTheirBlendValues) {
    ASSERT_TRUE(renderer);
    MakeCamera(Color::black());
    // Listed first but blended: drawn after the opaque quad behind it.
    auto blended = MakeMaterial("Shaded", {0, 1, 0, 0.5f});
    blended->AddKeyword("_ALPHABLEND_ON");
    blended->SetFloat("_SrcBlend", 5);
    blended->SetFloat("_DstBlend", 10);
    blended->SetFloat("_ZWrite", 0);
    blended->SetDrawQueue(Shader::BLENDED_QUEUE);
    MeshRenderer* front = MakeQuad(0, blended);
    MakeQuad(5, MakeMaterial("Unlit/Color", Color::red()));
    const Rgba mixed = Draw(100, 100);
    EXPECT_GT(mixed.r, 90);
    EXPECT_LT(mixed.r, 160);
    EXPECT_GT(mixed.g, 20) << "the blended quad over the opaque one";
    EXPECT_EQ(renderer->lastFrame().meshes, 2);

    // Additive blending (one, one) adds the green onto the red.
    blended->SetFloat("_SrcBlend", 1);
    blended->SetFloat("_DstBlend", 1);
    const Rgba added = Draw(100, 100);
    EXPECT_GT(added.r, 240);
    EXPECT_GT(added.g, mixed.g);

    // A disabled renderer draws nothing.
    front->SetEnabled(false);
    ExpectNear(Draw(100, 100), {255, 0, 0, 255}, "only the opaque quad");
}

TEST_F(FrameRendererTest, TexturePixelsAreUploadedWhenApplied) {
    ASSERT_TRUE(renderer);
    Canvas* canvas = MakeCanvas("Canvas");
    auto texture = std::make_shared<PixelTexture>(4, 4, false);
    texture->Fill({255, 0, 0, 255});
    auto* raw = MakeBox("Video", &canvas->transform(), {0, 0}, {200, 200})->Attach<RawImage>();
    raw->texture = texture;
    ExpectNear(Draw(100, 100), {255, 0, 0, 255}, "the first upload");
    texture->Fill({0, 0, 255, 255});
    ExpectNear(Draw(100, 100), {255, 0, 0, 255}, "new pixels wait for Apply");
    texture->Apply();
    ExpectNear(Draw(100, 100), {0, 0, 255, 255}, "uploaded after Apply");
}

}  // namespace

namespace {

TEST_F(FrameRendererTest, EffectShadersCompileAndDrawFromTheirMaterialsValues) {
    ASSERT_TRUE(renderer);
    MakeCamera(Color::black());
    auto dissolve = MakeMaterial("Effects/Dissolve", {0, 0, 1, 1});
    dissolve->SetDrawQueue(Shader::OPAQUE_QUEUE);
    MakeQuad(0, dissolve);
    dissolve->SetFloat("_Progress", 0);
    ExpectNear(Draw(100, 100), {0, 0, 255, 255}, "not dissolved: the material's colour");
    dissolve->SetFloat("_Progress", 1.01f);
    ExpectNear(Draw(100, 100), {0, 0, 0, 255}, "dissolved away");
    EXPECT_FALSE(LoggedError());

    // The scan's band sits where its progress puts it along the box.
    auto scan = MakeMaterial("Effects/TargetScan", {1, 1, 1, 1});
    scan->SetVector("_Center", {0, 0, 0, 0});
    scan->SetVector("_AxisZ", {0, 1, 0, 0});  // sweeps up the screen
    scan->SetVector("_Scale", {10, 10, 10, 0});
    scan->SetFloat("_Width", 0.05f);
    scan->SetFloat("_Progress", 0.5f);
    dissolve->SetFloat("_Progress", 1.01f);
    MakeQuad(-1, scan);
    const Rgba centre = Draw(100, 100), top = Draw(100, 5);
    EXPECT_GT(centre.r, 200) << "the band at the middle";
    EXPECT_LT(top.r, 30) << "nothing far from the band";
    EXPECT_FALSE(LoggedError());

    // A canvas graphic with the detail material: its own program, its own run.
    Canvas* canvas = MakeCanvas("Canvas");
    auto* image = MakeBox("Detailed", &canvas->transform(), {0, 0}, {200, 200})->Attach<Image>();
    image->material = MakeMaterial("Canvas/Detail", Color::white());
    image->material->SetFloat("_DetailMix", 0);
    ExpectNear(Draw(100, 100), {255, 255, 255, 255}, "no detail mixed in");
    auto black = std::make_shared<PixelTexture>(2, 2, false);
    black->Fill({0, 0, 0, 255});
    image->material->SetTexture("_DetailTex", black);
    image->material->SetFloat("_DetailMix", 0.5f);
    ExpectNear(Draw(100, 100), {128, 128, 128, 255}, "half the black detail");
    EXPECT_FALSE(LoggedError());
}

}  // namespace

namespace {

TEST_F(FrameRendererTest, LinesAndParticlesDrawFacingTheCamera) {
    ASSERT_TRUE(renderer);
    MakeCamera(Color::black());
    // A horizontal line across the middle, red to blue, two units wide.
    auto* lineGo = engine.CreateSceneObject("Line");
    auto* line = lineGo->Attach<LineRenderer>();
    const Vector3 points[] = {{-20, 0, 0}, {20, 0, 0}};
    line->AssignPositions(points, 2);
    line->widthScale = 2;
    line->startColor = Color::red();
    line->endColor = Color::blue();
    const Rgba left = Draw(10, 100), right = Draw(190, 100), above = Draw(100, 60);
    EXPECT_GT(left.r, 150);
    EXPECT_LT(left.b, 100);
    EXPECT_GT(right.b, 150) << "the colour runs from start to end";
    EXPECT_LT(right.r, 100);
    ExpectNear(above, {0, 0, 0, 255}, "nothing beside the line");
    line->SetEnabled(false);

    // Particles at rest where they are born: a large one covers the middle.
    auto* emitterGo = engine.CreateSceneObject("Emitter");
    auto* emitter = emitterGo->Attach<ParticleEmitter>();
    emitter->main.initialSpeed = 0;
    emitter->main.initialSize = 3;
    emitter->main.startColor = Color::green();
    emitter->emission.ratePerSecond = 30;
    Frames(10);
    ASSERT_GT(emitter->liveCount(), 0);
    ExpectNear(Draw(100, 100), {0, 255, 0, 255}, "the particles");
    ExpectNear(Draw(5, 5), {0, 0, 0, 255}, "nothing far away");
    emitter->Clear();
    ExpectNear(Draw(100, 100), {0, 0, 0, 255}, "none live");
}

}  // namespace

namespace {

TEST_F(FrameRendererTest, TheFirstCameraClearsToItsColourOrShowsTheBackdrop) {
    ASSERT_TRUE(renderer);
    Camera* cam = MakeCamera({0, 0, 1, 1});
    ExpectNear(Draw(100, 100), {0, 0, 255, 255}, "a flat colour");
    cam->clearMode = CameraClear::Backdrop;
    cam->backgroundColor = {0, 1, 0, 1};
    ExpectNear(Draw(100, 100), {0, 255, 0, 255}, "no backdrop yet: the background colour");
    // A video frame as the backdrop: red in the bottom half, white in the top half.
    auto frame = std::make_shared<PixelTexture>(1, 2, false);
    frame->SetColorAt(0, 0, Color::red());
    frame->SetColorAt(0, 1, Color::white());
    frame->wrapMode = TextureWrap::Clamp;
    renderer->SetBackdrop(frame);
    ExpectNear(Draw(100, 190), {255, 0, 0, 255}, "the frame's bottom row at the bottom");
    ExpectNear(Draw(100, 10), {255, 255, 255, 255}, "its top row at the top");
}

}  // namespace

namespace {

// Shaped runs can come out a little wider than the layout's measure of each
// character: wrapped lines are narrowed to their rectangle, never drawn past it.
TEST_F(FrameRendererTest, WrappedTextStaysInsideItsRectangle) {
    ASSERT_TRUE(renderer);
    Canvas* canvas = MakeCanvas("Canvas");
    for (TextAlign align : {TextAlign::TopLeft, TextAlign::Center, TextAlign::TopRight}) {
        auto* go = MakeBox("Label", &canvas->transform(), {0, 0}, {100, 200});
        auto* text = go->Attach<Text>();
        text->fontSize = 16;
        text->alignment = align;
        text->SetText("Mmmmmmmmmmmm Wwwwwwwwwwww Experiências Mmmmmmmmmmmm");
        Draw(0, 0);
        int inside = 0, outside = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                if (pixels[(size_t(y) * 200 + size_t(x)) * 4] < 100) continue;
                (x >= 49 && x <= 151 ? inside : outside)++;
            }
        EXPECT_GT(inside, 200) << int(align);
        EXPECT_EQ(outside, 0) << int(align);
        engine.DestroyNow(go);
    }
}

}  // namespace

namespace {

TEST_F(FrameRendererTest, ShadedSurfacesTakeTheAmbientAndDirectionalLights) {
    ASSERT_TRUE(renderer);
    MakeCamera(Color::black());
    MakeQuad(0, MakeMaterial("Shaded", Color::white()));
    SceneLighting& lighting = SceneLighting::Of(engine);
    lighting.ambientColor = {0.2f, 0.4f, 0.6f, 1};
    lighting.ambientIntensity = 1;
    ExpectNear(Draw(100, 100), {51, 102, 153, 255}, "the ambient light alone");
    lighting.ambientIntensity = 0.5f;
    ExpectNear(Draw(100, 100), {26, 51, 77, 255}, "times its intensity");

    // A light shining straight at the quad's face, then from behind it.
    auto* lightGo = engine.CreateSceneObject("Sun");
    auto* light = lightGo->Attach<Light>();
    light->color = {0.5f, 0.5f, 0.5f, 1};
    light->intensity = 1;
    lightGo->transform().LookAt(Vector3{0, 0, 1});
    ExpectNear(Draw(100, 100), {26 + 128, 51 + 128, 77 + 128, 255}, "ambient plus the light on the face");
    lightGo->transform().LookAt(Vector3{0, 0, -1});
    ExpectNear(Draw(100, 100), {26, 51, 77, 255}, "a light from behind adds nothing");
    // Unlit shaders ignore both.
    MakeQuad(-1, MakeMaterial("Unlit/Color", Color::white()));
    ExpectNear(Draw(100, 100), {255, 255, 255, 255}, "unlit");
}

}  // namespace

namespace {

// Two triangles facing the camera, one part each, leaving the band between them
// empty: lower-left of x + y = 0 and upper-right of x + y = 4, inside the square of side 8.
MeshData TwoTriangles() {
    MeshData m;
    m.name = "Corners";
    m.positions = {{-4, -4, 0}, {4, -4, 0}, {-4, 4, 0}, {0, 4, 0}, {4, 4, 0}, {4, 0, 0}};
    m.indices = {0, 1, 2, 3, 4, 5};
    m.parts = {{0, 3}, {3, 3}};
    return m;
}

TEST_F(FrameRendererTest, LoadedModelsDrawTheirOwnShapeWithAMaterialPerPart) {
    ASSERT_TRUE(renderer);
    MakeCamera(Color::black());
    std::string error;
    // Through the glTF reader, as a model file arrives.
    auto model = ParseModelBytes(WriteModelBytes({TwoTriangles()}), "corners.glb", error);
    ASSERT_TRUE(model) << error;
    SceneObject* root = BuildModelObject(engine, *model, "Corners", nullptr, false, false, nullptr);
    auto* r = root->FindInSubtree<MeshRenderer>();
    ASSERT_TRUE(r);
    r->SetSlotMaterials({MakeMaterial("Unlit/Color", Color::red()), MakeMaterial("Unlit/Color", Color::green())});
    // One unit is about 17 pixels at this camera's distance; world (1, 1) is in the empty band.
    const int unit = 17;
    ExpectNear(Draw(100 - 2 * unit, 100 + 2 * unit), {255, 0, 0, 255}, "the first part in the first slot");
    ExpectNear(Draw(100 + 3 * unit, 100 - 3 * unit), {0, 255, 0, 255}, "the second part in the second slot");
    ExpectNear(Draw(100 + unit, 100 - unit), {0, 0, 0, 255}, "between the parts: nothing, where a box would be");
    EXPECT_EQ(renderer->lastFrame().meshes, 2);
    // Fewer slots than parts: the last slot goes on.
    r->SetSlotMaterials({MakeMaterial("Unlit/Color", Color::blue())});
    ExpectNear(Draw(100 + 3 * unit, 100 - 3 * unit), {0, 0, 255, 255}, "the second part in the only slot");

    // Data no GPU should read is refused once, with its name, and never drawn.
    auto bad = std::make_shared<MeshData>(TwoTriangles());
    bad->indices[4] = 99;
    r->meshData = bad;
    ExpectNear(Draw(100 - 2 * unit, 100 + 2 * unit), {0, 0, 0, 255}, "the broken mesh draws nothing");
    EXPECT_TRUE(LoggedError());

    // A named mesh with no data (not loaded yet) shows as a box of its size.
    r->meshData = nullptr;
    ExpectNear(Draw(100, 100), {0, 0, 255, 255}, "the unit box in the middle");
    ExpectNear(Draw(100 + 2 * unit, 100 - 2 * unit), {0, 0, 0, 255}, "a box no larger than a unit");
}

TEST_F(FrameRendererTest, DepthOnlyModelsHideWhatLiesBehindWithoutColour) {
    ASSERT_TRUE(renderer);
    MakeCamera(Color::black());
    // Listed first and drawn by queue: the occluder still goes before the content behind it.
    MakeQuad(5, MakeMaterial("Unlit/Color", Color::red()));
    std::string error;
    auto model = ParseModelBytes(WriteModelBytes({TwoTriangles()}), "room.glb", error);
    ASSERT_TRUE(model) << error;
    SceneObject* room = BuildModelObject(engine, *model, "Room", nullptr, false, true, nullptr);
    room->transform().SetPosition({0, 0, 1});
    // Content in front of the occluder is drawn over it.
    MeshRenderer* front = MakeQuad(-1, MakeMaterial("Unlit/Color", Color::green()));
    front->transform().localScale = {1, 1, 1};
    const int unit = 17;
    ExpectNear(Draw(100 - 3 * unit, 100 + 3 * unit), {0, 0, 0, 255}, "hidden by the occluder, which shows nothing");
    ExpectNear(Draw(100 + unit, 100 - unit), {255, 0, 0, 255}, "where the occluder has no triangle");
    ExpectNear(Draw(100, 100), {0, 255, 0, 255}, "content in front of it");
    EXPECT_FALSE(LoggedError());

    // A model freed while drawn: its buffers go with it, and nothing else changes.
    engine.DestroyNow(room);
    model.reset();
    ExpectNear(Draw(100 - 3 * unit, 100 + 3 * unit), {255, 0, 0, 255}, "nothing hides the quad any more");
}

}  // namespace

namespace {

TEST_F(FrameRendererTest, PointAndSpotLightsReachTheirRangeAndCone) {
    ASSERT_TRUE(renderer);
    MakeCamera(Color::black());
    MakeQuad(0, MakeMaterial("Shaded", Color::white()));
    SceneLighting::Of(engine).ambientIntensity = 0;
    auto* lightGo = engine.CreateSceneObject("Lamp");
    lightGo->transform().SetPosition({0, 0, -2});
    lightGo->transform().LookAt(Vector3{0, 0, 1});
    auto* light = lightGo->Attach<Light>();
    light->color = {0.5f, 0.5f, 0.5f, 1};
    light->range = 5;
    const int unit = 17;
    const int centre = 100, aside = 100 + 2 * unit, far = 100 + 5 * unit;  // world x = 0, 2 and 5 on the quad
    struct Case {
        const char* what;
        LightKind kind;
        float range;
        int x;
        bool lit;
    };
    const Case cases[] = {
        {"a point light on the face before it", LightKind::Point, 5, centre, true},
        {"a point light reaches aside within its range", LightKind::Point, 5, aside, true},
        {"not past its range", LightKind::Point, 5, far, false},
        {"nothing when the range stops short of the face", LightKind::Point, 1.5f, centre, false},
        {"a spot lights inside its cone", LightKind::Spot, 5, centre, true},
        {"not outside its cone, though in range", LightKind::Spot, 5, aside, false},
    };
    for (const Case& c : cases) {
        light->type = c.kind;
        light->range = c.range;
        light->coneAngle = 30;
        const Rgba got = Draw(c.x, 100);
        if (c.lit)
            EXPECT_GT(got.r, 40) << c.what;
        else
            EXPECT_LT(got.r, 3) << c.what;
    }
    // Nearer the light is brighter.
    light->type = LightKind::Point;
    light->range = 5;
    EXPECT_GT(Draw(centre, 100).r, Draw(aside, 100).r + 10);
    EXPECT_FALSE(LoggedError());
}

}  // namespace

namespace {

// With a renderer the layout measures with the font it draws: sizes and line
// breaks match the ink. Without one, every character is half its size wide.
TEST_F(FrameRendererTest, LayoutMeasuresWithTheDrawnFont) {
    ASSERT_TRUE(renderer);
    Canvas* canvas = MakeCanvas("Canvas");
    auto* label = MakeBox("Label", &canvas->transform(), {0, 0}, {200, 40})->Attach<Text>();
    label->fontSize = 20;
    label->color = Color::white();
    label->SetText("Experiências");
    Draw(0, 0);
    int left = 200, right = -1;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (pixels[(size_t(y) * 200 + size_t(x)) * 4] > 60) left = std::min(left, x), right = std::max(right, x);
    ASSERT_GE(right, left);
    const float ink = float(right - left + 1), preferred = label->preferredSize().x;
    EXPECT_NEAR(preferred, ink, 4.0f) << "the preferred width is the drawn one";

    // Narrow letters that fit on one line in the font, not at half the size each.
    auto* narrow = MakeBox("Narrow", &canvas->transform(), {0, 50}, {100, 40})->Attach<Text>();
    narrow->fontSize = 20;
    narrow->SetText("iiiiiiii iiiiiiii");
    EXPECT_EQ(narrow->laidOutText().lineCount(), 1);

    renderer.reset();
    EXPECT_EQ(narrow->laidOutText().lineCount(), 2) << "the layout of a run without a renderer";
    EXPECT_FLOAT_EQ(label->preferredSize().x, 12 * 10.0f);
}

}  // namespace
