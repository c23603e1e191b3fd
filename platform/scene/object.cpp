#include "platform/scene/object.h"

namespace crowdrun {

Object::~Object() {
    if (life_) life_->target = nullptr;
}

const std::shared_ptr<LifeBlock>& Object::Life() {
    if (!life_) life_ = std::make_shared<LifeBlock>(LifeBlock{this});
    return life_;
}

}  // namespace crowdrun
