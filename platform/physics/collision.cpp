/*
 * Reads one contact by index with a range check; a collision whose Penetration test found nothing
 * has no contacts, so even index 0 fails.
 */
#include "platform/physics/collision.h"

#include <string>

#include "platform/log/log.h"

namespace crowdrun {

ContactPoint Collision::GetContact(int index) const {
    if (index < 0 || index >= contactCount()) {
        Log::Error("Collision::GetContact: index " + std::to_string(index) + " out of range (" +
                   std::to_string(contactCount()) + " contacts)");
        return {};
    }
    return contacts[static_cast<size_t>(index)];
}

}  // namespace crowdrun
