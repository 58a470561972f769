/*
 * Dataset folders are written to scratch storage here and taken through the scan, the load and the
 * button list. DirectoryScanner turns the folders under the storage root into units, DatasetLoader
 * turns one unit into an area target with its room model, and DatasetLoaderUI makes a button per
 * unit and colours it after the loader's state. Triggering the unit that is already loaded unloads
 * it, so the order of calls matters in these tests. Removed scene objects are gone after the next
 * frame, hence the single frames before objects are counted.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "experiences/area/AreaTestSupport.h"
#include "experiences/area/DatasetLoader.h"
#include "experiences/area/DatasetLoaderUI.h"
#include "experiences/area/DirectoryScanner.h"
#include "support/EngineTest.h"
#include "trekora/AreaTargets.h"
#include "zelto/Application.h"
#include "zelto/SceneObject.h"
#include "zelto/physics/MeshShape.h"
#include "zelto/render/MeshRenderer.h"
#include "zelto/ui/Button.h"
#include "zelto/ui/Image.h"
#include "zelto/ui/RectTransform.h"
#include "zelto/ui/Text.h"

// Files{.models = ...} leaves the other members at their defaults, as meant.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace fs = std::filesystem;
using areatest::Files;
using zelto::LogLevel;

namespace {

// Points the app's data folder at a scratch folder, so the scanner's storage root is the
// AreaTargetData folder inside it. That folder does not exist until a dataset is written or a scan
// creates it.
class DatasetTest : public testsupport::EngineTest {
protected:
    DatasetTest() { zelto::Application::Of(engine).SetAppDataFolder(data.path()); }

    // The storage root's folder N as dataset N.
    void Dataset(const std::string& name, const Files& f) { areatest::WriteDataset(data, "AreaTargetData/" + name, name, f); }
    std::string RootPath() const { return (data / "AreaTargetData").string(); }
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (const DatasetUnit& u : DirectoryScanner::GetDataSetsInFolder(engine)) out.push_back(u.Name);
        return out;
    }
    // The bare name of the model file the loader loaded (its mesh is named after it).
    std::string LoadedModelFile(DatasetLoader& loader) {
        // The mesh object is the model's first child and bears the file's name without its
        // extension. An empty string stands for no model or a model without meshes.
        zelto::SceneObject* model = loader.model();
        if (!model || model->transform().childCount() == 0) return "";
        return model->transform().GetChild(0)->sceneObject().name();
    }
    DatasetLoader* MakeLoader() { return engine.CreateSceneObject("Loader")->Attach<DatasetLoader>(); }

    testsupport::ScratchDir data;
};

// The first scan creates the missing root and the second finds it empty. Both count as a normal
// start with no datasets, so neither may log an error.
TEST_F(DatasetTest, MissingOrEmptyRootListsNothingWithoutErrorAndIsCreated) {
    EXPECT_FALSE(fs::exists(RootPath()));
    EXPECT_TRUE(Names().empty());
    EXPECT_TRUE(fs::is_directory(RootPath()));
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

// Outside editor mode the root lies in the app's data folder, in editor mode under Data in the
// assets folder. The path is only asked for, not scanned.
TEST_F(DatasetTest, StorageRootFollowsEditorMode) {
    EXPECT_EQ(DirectoryScanner::GetStorageRoot(engine, "AreaTargetData"), RootPath());
    auto& app = zelto::Application::Of(engine);
    app.SetEditorMode(true);
    EXPECT_EQ(DirectoryScanner::GetStorageRoot(engine, "AreaTargetData"),
              (fs::path(app.assetsFolder()) / "Data" / "AreaTargetData").string());
}

// With a plain file as the data folder, no folder can be made beneath it. The scan must report
// this once and return an empty list rather than throw.
TEST_F(DatasetTest, RootThatCannotBeCreatedLogsAnErrorAndListsNothing) {
    data.Write("blocker", "a file where a folder must go");
    zelto::Application::Of(engine).SetAppDataFolder(data / "blocker");
    EXPECT_TRUE(Names().empty());
    ASSERT_EQ(log->Count(LogLevel::Error), 1u);
    EXPECT_NE(log->Texts(LogLevel::Error)[0].find("cannot create the dataset folder"), std::string::npos);
}

// The model a folder's load takes, in the order of the rules.
TEST_F(DatasetTest, ModelChoiceFollowsTheOrderOfTheRules) {
    struct Case {
        const char* what;
        std::vector<std::string> models;
        std::string chosen;
    };
    // Each row sets a rule against the one it must beat. In the second, A.3dt comes first by name
    // but loses to the occlusion mesh; in the fourth, Room.glb comes first by name but loses to
    // the .3dt file.
    const Case cases[] = {
        {"own occlusion mesh first", {"Office_occlusion.3dt", "Scan.3dt"}, "Office_occlusion.3dt"},
        {"another occlusion mesh", {"A.3dt", "B_occlusion.3dt"}, "B_occlusion.3dt"},
        {"the first .3dt by name", {"Zeta.3dt", "Alpha.3dt"}, "Alpha.3dt"},
        {"a .3dt before a .glb", {"Room.glb", "Scan.3dt"}, "Scan.3dt"},
        {".glb only", {"Room.glb"}, "Room.glb"},
        {"case-sensitive own name", {"office_Occlusion.3dt"}, "office_Occlusion.3dt"},
    };
    DatasetLoader* loader = MakeLoader();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Writing a dataset does not remove older files, so the last row's models would compete in
        // this one if the folder stayed.
        fs::remove_all(data / "AreaTargetData");
        Dataset("Office", {.models = c.models});
        auto units = DirectoryScanner::GetDataSetsInFolder(engine);
        ASSERT_EQ(units.size(), 1u);
        loader->TriggerAreaTargetLoading(units[0]);
        ASSERT_TRUE(loader->loadedDataset());
        // The mesh name has no extension, so the expected one is added to it. The files within a
        // row have different stems, so the stem alone tells which of them was loaded.
        EXPECT_EQ(LoadedModelFile(*loader) + (c.chosen.ends_with(".glb") ? ".glb" : ".3dt"), c.chosen);
        loader->TriggerAreaTargetLoading(units[0]);  // unloads
        EXPECT_FALSE(loader->loadedDataset());
        Frames(1);
    }
    // The folder still holds the last row's office_Occlusion.3dt. It is not the folder's own
    // occlusion mesh, as its letters differ in case, but a later rule picks it, and the name comes
    // back as it is spelled on disk.
    EXPECT_EQ(DirectoryScanner::ScanFor3dtFile(RootPath() + "/Office", "Office"), "office_Occlusion.3dt");
    EXPECT_FALSE(DirectoryScanner::FindFile(RootPath() + "/Office", "Office_occlusion.3dt"));
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

// A folder is listed when description, data and model lie directly in it, its name has no
// backslash and no link leads out of the storage root. Each folder that fails costs one error line
// and does not stop the scan of the others.
TEST_F(DatasetTest, IncompleteAndUnsafeFoldersAreSkippedWithTheErrorLine) {
    Dataset("Bravo", {.models = {"Bravo_occlusion.3dt"}});
    Dataset("Alpha", {.models = {"Alpha.glb"}});
    Dataset("NoDat", {.dat = false, .models = {"NoDat.glb"}});
    Dataset("NoModel", {});
    Dataset("Nested", {.models = {}});
    data.Write("AreaTargetData/Nested/inner/Nested.glb", areatest::ModelBytes("Nested.glb"));  // where the load never looks
    Dataset("Back\\slash", {.models = {"Back\\slash.glb"}});
    // A second scratch folder beside the storage root gives the links below a complete dataset to
    // point at, so Elsewhere can be turned down for its place alone and not for a missing file.
    testsupport::ScratchDir outside("-outside");
    areatest::WriteDataset(outside, "Elsewhere", "Elsewhere", {.models = {"Elsewhere.glb"}});
    fs::create_directory_symlink(outside / "Elsewhere", data / "AreaTargetData/Elsewhere");
    // The folder itself is real and has its data and model; just its description is a link that
    // leads out of the root. This shows that the files are checked as well as the folder.
    Dataset("LinkedFile", {.xml = false, .models = {"LinkedFile.glb"}});
    fs::create_symlink(outside / "Elsewhere/Elsewhere.xml", data / "AreaTargetData/LinkedFile/LinkedFile.xml");
    fs::create_directory_symlink(data / "AreaTargetData/Alpha", data / "AreaTargetData/Charlie");  // inside: fine

    // Charlie is listed under the name of the link, although the files behind it are named after
    // Alpha.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));  // in name order
    std::vector<std::string> expected;
    for (const char* n : {"Back\\slash", "Elsewhere", "LinkedFile", "Nested", "NoDat", "NoModel"})
        expected.push_back(std::string("Could not find dataset files in directory ") + n);
    // Comparing the whole list also proves that the three good folders logged nothing and that the
    // errors come in name order.
    EXPECT_EQ(log->Texts(LogLevel::Error), expected);
}

// The scan does not compare the target name inside the description with the folder, so Lobby is
// listed. The mismatch with Office shows up when the loader looks for a target named Lobby, and
// then neither dataset nor target may be left set.
TEST_F(DatasetTest, WrongDescriptionNameIsListedButDoesNotLoad) {
    Dataset("Lobby", {.xmlTarget = "Office", .models = {"Lobby.glb"}});
    auto units = DirectoryScanner::GetDataSetsInFolder(engine);
    ASSERT_EQ(units.size(), 1u);
    DatasetLoader* loader = MakeLoader();
    loader->TriggerAreaTargetLoading(units[0]);
    EXPECT_FALSE(loader->loadedDataset());
    EXPECT_FALSE(loader->areaTarget());
    EXPECT_TRUE(log->Contains(LogLevel::Info, "Target hasn't been found!"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, RootPath() + "/Lobby/Lobby.xml: names no area target 'Lobby'"));
}

TEST_F(DatasetTest, LoadPutsTheRoomUnderTheTargetAtTheOrigin) {
    Dataset("Office", {.models = {"Office_occlusion.3dt"}});
    DatasetLoader* loader = MakeLoader();
    // Set before the load, because the colliders are made together with the model.
    loader->IsColliderOn = true;
    loader->TriggerAreaTargetLoading(DirectoryScanner::GetDataSetsInFolder(engine)[0]);
    ASSERT_TRUE(loader->areaTarget());
    zelto::SceneObject* model = loader->model();
    ASSERT_TRUE(model);
    EXPECT_EQ(model->transform().parent(), &loader->areaTarget()->transform());
    EXPECT_EQ(model->transform().position(), zelto::Vector3::zero());
    EXPECT_TRUE(loader->areaTarget()->sceneObject().FindComponent<trekora::AreaTargetHandler>());
    EXPECT_FALSE(model->FindAllInSubtree<zelto::MeshShape>().empty());
    loader->UnloadAreaTarget();
    // The loader forgets the model at once, but the scene objects need the next frame to go, so
    // the scene is searched after it.
    EXPECT_FALSE(loader->model());
    Frames(1);
    EXPECT_TRUE(engine.FindAll<trekora::AreaTargetObserver>(true).empty());  // target and model are gone
}

// The broken bytes replace the model after the dataset is written, so description and data still
// match and the load gets as far as the model. The target made for it has to be taken down again,
// which the search after one frame checks.
TEST_F(DatasetTest, ModelThatFailsToLoadLeavesNothingLoaded) {
    Dataset("Office", {.models = {"Office_occlusion.3dt"}});
    data.Write("AreaTargetData/Office/Office_occlusion.3dt", "T3DT broken");
    DatasetLoader* loader = MakeLoader();
    loader->TriggerAreaTargetLoading(DirectoryScanner::GetDataSetsInFolder(engine)[0]);
    EXPECT_FALSE(loader->loadedDataset());
    EXPECT_FALSE(loader->areaTarget());
    const std::string file = RootPath() + "/Office/Office_occlusion.3dt";
    // Two lines are expected: the model reader gives the reason, the dataset loader names the
    // dataset that failed.
    EXPECT_TRUE(log->Contains(LogLevel::Error, file + ": cannot load the model: not a .3dt triangle file"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "The model of dataset Office could not be loaded from " + file));
    Frames(1);
    EXPECT_TRUE(engine.FindAll<trekora::AreaTargetObserver>(true).empty());
}

// On a file system where a backslash is an ordinary character, a\b and a/b are different folders.
// The description exists just in the first and is read there, while the model's path is converted
// and leads to the second. The top of the mesh tells which was loaded: the box ends at 0.5 + 0.5 =
// 1.0, the room at 1.3 + 1.3 = 2.6.
TEST_F(DatasetTest, BackslashesInTheModelPathBecomeForwardSlashes) {
    // A folder whose name holds a backslash, and the folders that path names with forward slashes.
    areatest::WriteDataset(data, "a\\b/Office", "Office", {.models = {"Office_occlusion.3dt"}});
    // The forward-slash one holds a 1 m box, the other the 2.6 m high room.
    data.Write("a/b/Office/Office_occlusion.3dt", trekora::WriteTriangleBytes(zelto::BoxMesh("Box", {0, 0.5f, 0}, {1, 1, 1})));
    DatasetLoader* loader = MakeLoader();
    loader->TriggerAreaTargetLoading(DatasetUnit{"Office", (data / "a\\b/Office").string()});
    ASSERT_TRUE(loader->loadedDataset());
    auto* renderer = loader->model()->transform().GetChild(0)->sceneObject().FindComponent<zelto::MeshRenderer>();
    zelto::Vector3 lo, hi;
    renderer->meshData->BoxOf(lo, hi);
    EXPECT_FLOAT_EQ(hi.y, 1.0f);
}

// Adds the button list on top of the loader. The template is a white, inactive button with a text
// child; since white is neither of the two selection colours, a test can tell a button that was
// never coloured from one that was deselected.
class DatasetUiTest : public DatasetTest {
protected:
    DatasetLoaderUI* MakeUi() {
        loader = MakeLoader();
        auto* canvas = engine.CreateSceneObject("Panel", nullptr, std::make_unique<zelto::RectTransform>());
        auto* tmpl = engine.CreateSceneObject("DatasetButton", nullptr, std::make_unique<zelto::RectTransform>());
        tmpl->Attach<zelto::Image>()->color = zelto::Color::white();
        tmpl->Attach<zelto::Button>();
        engine.CreateSceneObject("Label", &tmpl->transform(), std::make_unique<zelto::RectTransform>())
            ->Attach<zelto::Text>();
        tmpl->SetActive(false);
        auto* ui = engine.CreateSceneObject("UI")->Attach<DatasetLoaderUI>();
        ui->Loader = loader;
        ui->DatasetButtonTemplate = tmpl;
        ui->Panel = &canvas->transform();
        return ui;
    }
    zelto::Button* ButtonOf(DatasetLoaderUI* ui, int i) { return ui->buttons()[i]->FindComponent<zelto::Button>(); }
    std::vector<zelto::Color> Colours(DatasetLoaderUI* ui) {
        std::vector<zelto::Color> out;
        for (auto& b : ui->buttons()) out.push_back(b->FindComponent<zelto::Image>()->color);
        return out;
    }
    static constexpr zelto::Color SEL = zelto::Color::From(DatasetLoaderUI::SELECTED_COLOR);
    static constexpr zelto::Color UNSEL = zelto::Color::From(DatasetLoaderUI::UNSELECTED_COLOR);
    static constexpr zelto::Color TMPL = zelto::Color::white();
    DatasetLoader* loader = nullptr;
};

// Buttons follow the scan's name order: Alpha 0, Bravo 1, Broken 2. They keep the template's
// colour until the first press, and from then on a press recolours all of them after what the
// loader really holds, not after which button was hit.
TEST_F(DatasetUiTest, PressesSelectAndDeselectWithTheLoadersState) {
    Dataset("Alpha", {.models = {"Alpha.glb"}});
    Dataset("Bravo", {.models = {"Bravo_occlusion.3dt"}});
    Dataset("Broken", {.xmlTarget = "Other", .models = {"Broken.glb"}});
    DatasetLoaderUI* ui = MakeUi();
    ui->LoadDataSetsAndCreateButtons();
    ASSERT_EQ(ui->buttons().size(), 3u);
    EXPECT_EQ(ui->buttons()[1]->transform().GetChild(0)->sceneObject().FindComponent<zelto::Text>()->text, "Bravo");
    EXPECT_EQ(ui->buttons()[0]->transform().parent(), ui->Panel.get());
    EXPECT_EQ(Colours(ui), (std::vector<zelto::Color>{TMPL, TMPL, TMPL}));

    ButtonOf(ui, 0)->Press();
    EXPECT_EQ(loader->loadedDataset()->Name, "Alpha");
    EXPECT_EQ(Colours(ui), (std::vector<zelto::Color>{SEL, UNSEL, UNSEL}));
    ButtonOf(ui, 1)->Press();  // replaces
    EXPECT_EQ(loader->loadedDataset()->Name, "Bravo");
    EXPECT_EQ(Colours(ui), (std::vector<zelto::Color>{UNSEL, SEL, UNSEL}));
    EXPECT_EQ(ui->activeDataset(), 1);
    ButtonOf(ui, 1)->Press();  // the loaded one again: unloads and deselects
    EXPECT_FALSE(loader->loadedDataset());
    EXPECT_EQ(Colours(ui), (std::vector<zelto::Color>{UNSEL, UNSEL, UNSEL}));
    EXPECT_EQ(ui->activeDataset(), -1);
    ButtonOf(ui, 0)->Press();
    // Broken's description names another target, so its load fails, but the press has already
    // unloaded Alpha. The selection must end at -1 and not fall back to Alpha's button.
    ButtonOf(ui, 2)->Press();  // fails: Alpha is gone and nothing is selected
    EXPECT_FALSE(loader->loadedDataset());
    EXPECT_EQ(Colours(ui), (std::vector<zelto::Color>{UNSEL, UNSEL, UNSEL}));
    EXPECT_EQ(ui->activeDataset(), -1);
    EXPECT_TRUE(log->Contains(LogLevel::Info, "Target hasn't been found!"));
}

// The selection is found by dataset and not by position. Bravo is loaded from button 0; once Alpha
// exists, the rescan puts Bravo at 1, and the selection has to move with it.
TEST_F(DatasetUiTest, RescanSelectsTheLoadedDatasetWhereverItNowSits) {
    Dataset("Bravo", {.models = {"Bravo.glb"}});
    Dataset("Charlie", {.models = {"Charlie.glb"}});
    DatasetLoaderUI* ui = MakeUi();
    ui->LoadDataSetsAndCreateButtons();
    ButtonOf(ui, 0)->Press();  // Bravo
    Dataset("Alpha", {.models = {"Alpha.glb"}});  // sorts first
    ui->LoadDataSetsAndCreateButtons();
    ASSERT_EQ(ui->buttons().size(), 3u);
    EXPECT_EQ(ui->activeDataset(), 1);
    // The rescan makes new buttons, so the others show the template's colour and not the
    // deselected one.
    EXPECT_EQ(Colours(ui), (std::vector<zelto::Color>{TMPL, SEL, TMPL}));
    ButtonOf(ui, 1)->Press();  // still the loaded one: unloads
    EXPECT_FALSE(loader->loadedDataset());

    ButtonOf(ui, 0)->Press();  // Alpha
    fs::remove_all(data / "AreaTargetData/Alpha");
    ui->LoadDataSetsAndCreateButtons();
    EXPECT_EQ(ui->activeDataset(), -1);  // its folder is gone: no button is selected
    EXPECT_EQ(Colours(ui), (std::vector<zelto::Color>{TMPL, TMPL}));
    // The old buttons are still in the scene until this frame has run. The search also counts
    // inactive objects, which is why the template is among the three.
    Frames(1);
    EXPECT_EQ(engine.FindAll<zelto::Button>(true).size(), 3u);  // the old buttons went: template + two
}

// Installing copies the bundled datasets into the storage root and returns how many there were.
// Both must then pass the same scan and load as any other folder, the second press replacing the
// first dataset, without a single error line.
TEST_F(DatasetUiTest, SamplesInstallIntoTheRoot) {
    DatasetLoaderUI* ui = MakeUi();
    ASSERT_EQ(DirectoryScanner::InstallDatasets(engine, fs::path(KORVAMO_SOURCE_DIR) / "assets/datasets"), 2);
    ui->LoadDataSetsAndCreateButtons();
    EXPECT_EQ(ui->datasets().size(), 2u);
    ButtonOf(ui, 0)->Press();
    ASSERT_TRUE(loader->loadedDataset());
    EXPECT_EQ(loader->loadedDataset()->Name, "Studio");
    ButtonOf(ui, 1)->Press();
    EXPECT_EQ(loader->loadedDataset()->Name, "Workshop");
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

}  // namespace
