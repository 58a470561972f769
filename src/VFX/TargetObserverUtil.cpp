/*
 * Finds a target's size by casting the observer to each known kind in turn; the first match
 * decides. Flat kinds get a depth of 0, and volumes report their bounding box or, for cylinders,
 * their diameter and side length.
 */
#include "VFX/TargetObserverUtil.h"

#include <algorithm>

#include "trekora/CodetagBehaviour.h"
#include "trekora/TargetObservers.h"

namespace VFX {

zelto::Vector3 TargetObserverUtil::GetTargetSize(const trekora::Observer* observer) {
    if (!observer) return zelto::Vector3::one();
    if (auto* image = dynamic_cast<const trekora::ImageTargetBehaviour*>(observer))
        return {image->Width, image->Height, 0};
    if (auto* cylinder = dynamic_cast<const trekora::CylinderTargetObserver*>(observer)) {
        // The wider end counts, so a cone fits inside: diameters 2 and 3 with side length 5 give
        // (3, 5, 3).
        const float d = std::max(cylinder->BottomDiameter, cylinder->TopDiameter);
        return {d, cylinder->SideLength, d};
    }
    if (auto* model = dynamic_cast<const trekora::ModelTargetObserver*>(observer)) return model->boundingBox().size;
    if (auto* area = dynamic_cast<const trekora::AreaTargetObserver*>(observer)) return area->boundingBox().size;
    if (auto* codetag = dynamic_cast<const trekora::CodetagBehaviour*>(observer))
        return {codetag->PrintedSize.x, codetag->PrintedSize.y, 0};
    return zelto::Vector3::one();
}

}  // namespace VFX
