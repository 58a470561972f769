#pragma once
// What scene content tells the run trace (docs/trace-format.md): entries that
// name the object by its path. Nothing is formatted while tracing is off.

#include <string>
#include <string_view>

#include "zelto/Component.h"
#include "zelto/SceneObject.h"
#include "zelto/Trace.h"
#include "zelto/Transform.h"

namespace contenttrace {

inline std::string PathOf(const zelto::SceneObject& go) {
    std::string path = go.name();
    for (zelto::Transform* t = go.transform().parent(); t; t = t->parent()) path = t->sceneObject().name() + "/" + path;
    return path;
}

// An entry of `kind` with the object's path first, then the fields `fields()`
// makes; they are made only while tracing is on, so a run without a trace
// allocates nothing here.
template <class MakeFields>
void Note(const zelto::SceneObject& go, std::string_view kind, MakeFields fields) {
    zelto::Trace* trace = zelto::Trace::Find(go.engine());
    if (!trace) return;
    zelto::Trace::Fields entry{{"path", PathOf(go)}};
    const zelto::Trace::Fields extra = fields();
    for (const auto& [key, value] : extra.items()) entry[key] = value;
    trace->Write(kind, entry);
}

inline void Note(const zelto::SceneObject& go, std::string_view kind) {
    Note(go, kind, [] { return zelto::Trace::Fields::object(); });
}

}  // namespace contenttrace
