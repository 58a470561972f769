// The benchmark program: the app's assets, as the app finds them, then every benchmark.

#include <benchmark/benchmark.h>

#include "App.h"
#include "zelto/AssetStore.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    zelto::AssetStore::SetStartRoot(korvamo::DefaultAssetsFolder());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
