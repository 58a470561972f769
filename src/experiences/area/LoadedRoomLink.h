#pragma once
// Joins the loaded dataset to the scene's navigation and labels: the area
// target is made at run time, while the scene's labels, destinations and
// navigation refer to a fixed frame (RoomFrame). Each frame this keeps
// RoomFrame at the loaded target's pose, tells the navigation when the
// target is found and lost, builds the navigation mesh from the room's model
// when a dataset loads (and drops it when it unloads), and logs the
// navigation line's point count when it changes.

#include "experiences/area/DatasetLoader.h"
#include "experiences/area/NavMeshManager.h"
#include "zelto/Component.h"
#include "zelto/Object.h"
#include "zelto/Transform.h"
#include "zelto/nav/NavigationMesh.h"

class LoadedRoomLink : public zelto::Component {
public:
    zelto::Ref<DatasetLoader> Loader;
    zelto::Ref<zelto::Transform> RoomFrame;
    zelto::Ref<NavMeshManager> Navigation;
    zelto::NavigationSettings Settings;

    void OnCreate() override;
    void OnUpdate() override;

private:
    void BuildNavigation(trekora::AreaTargetObserver& target);

    zelto::Ref<trekora::AreaTargetObserver> mTarget;
    zelto::Vector3 mOriginalPosition = zelto::Vector3::zero();
    bool mFound = false;
    int mShownPoints = -1;
};
