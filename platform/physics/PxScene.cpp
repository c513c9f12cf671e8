// The physics layer's scene on a Bullet dynamics world: membership, the pair filter, one step per
// simulate, the touch bookkeeping that turns Bullet's manifolds into found, persists and lost
// reports, and their delivery after the step.
//
// Sections: filter, scene, stepping, touches, delivery.
#include <algorithm>

#include "platform/Log.h"
#include "platform/physics/PxPhysicsAPI.h"
#include "platform/physics/detail/BulletState.h"

namespace physx {

using detail::BodyState;
using detail::ToBt;
using detail::ToPx;

// [SECTION] Filter --------------------------------------------------------------------------------

PxFilterFlags PxDefaultSimulationFilterShader(PxFilterObjectAttributes attributes0, PxFilterData,
                                              PxFilterObjectAttributes attributes1, PxFilterData,
                                              PxPairFlags& pairFlags, const void*, PxU32) {
    if (PxFilterObjectIsTrigger(attributes0) || PxFilterObjectIsTrigger(attributes1))
        pairFlags = PxPairFlag::eTRIGGER_DEFAULT;
    else
        pairFlags = PxPairFlag::eCONTACT_DEFAULT;
    return PxFilterFlag::eDEFAULT;
}

namespace detail {

PxFilterObjectAttributes BodyState::Attributes(bool triggerObject) const {
    PxFilterObjectAttributes attributes = PxFilterObjectType::eRIGID_DYNAMIC;
    if (IsStatic())
        attributes = PxFilterObjectType::eRIGID_STATIC;
    else if (owner.getType() == PxActorType::eARTICULATION_LINK)
        attributes = PxFilterObjectType::eARTICULATION;
    if (IsKinematic())
        attributes |= PxFilterObjectFlag::eKINEMATIC;
    if (triggerObject)
        attributes |= PxFilterObjectFlag::eTRIGGER;
    return attributes;
}

// The shader is a pure function of the two objects, so asking it again gives PhysX's once-per-pair
// answer without a table to keep.
PxFilterFlags SceneState::PairFlags(const BodyState& body0, bool trigger0, const BodyState& body1, bool trigger1,
                                    PxPairFlags& flags) const {
    flags = 0;
    return shader(body0.Attributes(trigger0), PxFilterData(), body1.Attributes(trigger1), PxFilterData(), flags,
                  nullptr, 0);
}

bool SceneState::Collides(PxFilterObjectAttributes attributes0, PxFilterObjectAttributes attributes1) const {
    auto decide = [this](PxFilterObjectAttributes a0, PxFilterObjectAttributes a1) {
        auto dynamic = [](PxFilterObjectAttributes a) {
            return (a & 15) != PxFilterObjectType::eRIGID_STATIC && !(a & PxFilterObjectFlag::eKINEMATIC);
        };
        // PhysX makes no pair of two triggers, and none without a moving (dynamic) body.
        if ((PxFilterObjectIsTrigger(a0) && PxFilterObjectIsTrigger(a1)) || (!dynamic(a0) && !dynamic(a1)))
            return false;
        PxPairFlags flags = 0;
        return !(shader(a0, PxFilterData(), a1, PxFilterData(), flags, nullptr, 0) &
                 (PxFilterFlag::eKILL | PxFilterFlag::eSUPPRESS));
    };
    // The same two kinds of object always get the same answer: it is asked once.
    if (attributes0 >= FilterKinds || attributes1 >= FilterKinds)
        return decide(attributes0, attributes1);
    uint8_t& known = collides[attributes0 * FilterKinds + attributes1];
    if (known == 0)
        known = decide(attributes0, attributes1) ? 1 : 2;
    return known == 1;
}

bool FilterCallback::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
    const auto* object0 = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    const auto* object1 = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    const void* body0 = object0->getUserPointer();
    const void* body1 = object1->getUserPointer();
    if (!body0 || !body1 || body0 == body1)
        return false;
    // Each object carries its filter attributes from the moment it entered the world.
    return scene.Collides(static_cast<PxFilterObjectAttributes>(object0->getUserIndex2()),
                          static_cast<PxFilterObjectAttributes>(object1->getUserIndex2()));
}

// [SECTION] Scene ---------------------------------------------------------------------------------

SceneState::SceneState(PxScene& owner, const PxSceneDesc& desc) : scene(owner) {
    world.setGravity(ToBt(desc.gravity));
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // PhysX's bounce threshold: no restitution below a relative speed of 0.2 x the speed scale.
    world.getSolverInfo().m_restitutionVelocityThreshold = 0.2f * desc.tolerances.speed;
    // Penetration is always resolved by moving the bodies apart, never by a velocity that would
    // carry them on after they separate (PhysX limits its depenetration speed likewise).
    world.getSolverInfo().m_splitImpulse = 1;
    world.getSolverInfo().m_splitImpulsePenetrationThreshold = 1e30f;
    callback = desc.simulationEventCallback;
    if (desc.filterShader)
        shader = desc.filterShader;
}

SceneState::~SceneState() {
    for (PxRigidActor* actor : std::vector<PxRigidActor*>(actors)) {
        if (actor->body)
            actor->body->RemoveFromWorld();
        actor->scene = nullptr;
    }
    for (PxArticulation* articulation : articulations) {
        for (PxArticulationLink* link : articulation->links) {
            if (link->body)
                link->body->RemoveFromWorld();
            link->scene = nullptr;
        }
        articulation->scene = nullptr;
    }
}

}  // namespace detail

PxDefaultCpuDispatcher* PxDefaultCpuDispatcherCreate(PxU32 numThreads) {
    auto* dispatcher = new PxDefaultCpuDispatcher;
    dispatcher->workers = numThreads;
    return dispatcher;
}

PxScene::PxScene(const PxSceneDesc& desc) : state(new detail::SceneState(*this, desc)) {}

PxScene::~PxScene() {
    delete state;
}

void PxScene::release() {
    if (state->delivering) {
        // A handler ends the scene: its actors leave now, the scene once delivery is over.
        if (!state->releaseRequested) {
            state->releaseRequested = true;
            for (PxRigidActor* actor : std::vector<PxRigidActor*>(state->actors))
                removeActor(*actor);
            for (PxArticulation* articulation : std::vector<PxArticulation*>(state->articulations))
                removeArticulation(*articulation);
        }
        return;
    }
    delete this;
}

bool PxScene::addActor(PxRigidActor& actor) {
    if (actor.scene || !actor.body || actor.getType() == PxActorType::eARTICULATION_LINK || state->releaseRequested) {
        Platform::Log(Platform::LogLevel::Error,
                      "Physics: the actor cannot join this scene (it is in a scene already or is a link).\n");
        return false;
    }
    actor.scene = this;
    state->actors.push_back(&actor);
    ++state->bodyChanges;
    actor.body->AddToWorld();
    return true;
}

void PxScene::removeActor(PxRigidActor& actor) {
    if (actor.scene != this || actor.getType() == PxActorType::eARTICULATION_LINK)
        return;
    state->Forget(actor);
    if (actor.body)
        actor.body->RemoveFromWorld();
    std::erase(state->actors, &actor);
    ++state->bodyChanges;
    actor.scene = nullptr;
}

bool PxScene::addArticulation(PxArticulation& articulation) {
    PxArticulationLink* root = articulation.getRoot();
    if (articulation.scene || !root || state->releaseRequested)
        return false;
    articulation.scene = this;
    state->articulations.push_back(&articulation);
    for (PxArticulationLink* link : articulation.links)
        link->scene = this;
    root->body->AddToWorld();
    return true;
}

void PxScene::removeArticulation(PxArticulation& articulation) {
    if (articulation.scene != this)
        return;
    for (PxArticulationLink* link : articulation.links)
        state->Forget(*link);
    if (PxArticulationLink* root = articulation.getRoot())
        root->body->RemoveFromWorld();
    for (PxArticulationLink* link : articulation.links)
        link->scene = nullptr;
    std::erase(state->articulations, &articulation);
    articulation.scene = nullptr;
}

PxU32 PxScene::getNbActors() const {
    return static_cast<PxU32>(state->actors.size());
}

void PxScene::setGravity(const PxVec3& gravity) {
    state->world.setGravity(ToBt(gravity));
}

PxVec3 PxScene::getGravity() const {
    return ToPx(state->world.getGravity());
}

void PxScene::setSimulationEventCallback(PxSimulationEventCallback* callback) {
    state->callback = callback;
}

PxSimulationEventCallback* PxScene::getSimulationEventCallback() const {
    return state->callback;
}

// [SECTION] Stepping ------------------------------------------------------------------------------

void PxScene::simulate(PxReal dt, void*, void*, PxU32, bool) {
    if (state->delivering) {
        Platform::Log(Platform::LogLevel::Error, "Physics: a scene cannot step inside its own report handler.\n");
        return;
    }
    state->Step(dt);
}

bool PxScene::fetchResults(bool) {
    if (!state->delivering)
        state->Deliver();
    return true;
}

namespace detail {

void SceneState::MoveKinematic(PxRigidActor& actor, float dt) {
    BodyState& body = *actor.body;
    if (!body.inWorld || !body.IsKinematic() || actor.getType() != PxActorType::eRIGID_DYNAMIC)
        return;
    auto& dynamic = static_cast<PxRigidDynamic&>(actor);
    btRigidBody& rigid = *body.solid;
    if (!dynamic.hasKinematicTarget) {
        rigid.setLinearVelocity(btVector3(0, 0, 0));
        rigid.setAngularVelocity(btVector3(0, 0, 0));
        return;
    }
    // The body reaches its target in this step; its velocity pushes what it meets.
    const btTransform from = rigid.getWorldTransform();
    const btTransform to = ToBt(dynamic.kinematicTarget);
    btVector3 linear, angular;
    btTransformUtil::calculateVelocity(from, to, dt, linear, angular);
    rigid.setInterpolationWorldTransform(from);
    rigid.setWorldTransform(to);
    rigid.setLinearVelocity(linear);
    rigid.setAngularVelocity(angular);
    dynamic.hasKinematicTarget = false;
    body.owner.scene->state->world.updateSingleAabb(&rigid);
}

void SceneState::Step(float dt) {
    ++stepsTaken;  // from here on, bodies may move
    pendingContacts.clear();
    pendingTriggers.clear();
    const bool wanted = callback && callback->wantsContactReports();
    if (wanted && !pairsFollowed)
        FollowPairsAgain();
    if (dt > 0.0f && dt != lastDt) {
        lastDt = dt;
        for (PxRigidActor* actor : actors)
            actor->body->ApplyDamping(dt);
        for (PxArticulation* articulation : articulations)
            articulation->getRoot()->body->ApplyDamping(dt);
    }
    if (movedFor != bodyChanges) {
        moved.clear();
        for (PxRigidActor* actor : actors) {
            if (actor->body->trigger || (actor->body->IsKinematic() && actor->getType() == PxActorType::eRIGID_DYNAMIC))
                moved.push_back(actor);
        }
        movedFor = bodyChanges;
    }
    for (PxRigidActor* actor : moved) {
        if (dt > 0.0f)
            MoveKinematic(*actor, dt);
        if (actor->body->trigger)
            actor->body->trigger->setWorldTransform(actor->body->solid->getWorldTransform());
    }
    for (PxArticulation* articulation : articulations) {
        BodyState& body = *articulation->getRoot()->body;
        if (body.trigger)
            body.trigger->setWorldTransform(body.solid->getWorldTransform());
    }
    if (dt > 0.0f)
        world.stepSimulation(dt, 0);
    GatherTouches(wanted);
}

// [SECTION] Touches -------------------------------------------------------------------------------

namespace {

// A trigger counts only real overlap, not Bullet's contact margin.
bool Overlapping(const btPersistentManifold& manifold) {
    for (int i = 0; i < manifold.getNumContacts(); ++i) {
        if (manifold.getContactPoint(i).getDistance() < 0)
            return true;
    }
    return false;
}

}  // namespace

TouchRecord* SceneState::LookUpTouch(const btPersistentManifold& manifold, int slot, bool& added) {
    added = false;
    const btCollisionObject* object0 = manifold.getBody0();
    const btCollisionObject* object1 = manifold.getBody1();
    // Most pairs touched in the step before through the same manifold in the same slot. Between
    // two bodies of one part each the point indices name no other shapes, and go unread.
    if (const size_t known = slotRecords[slot]; known != 0 && known <= touches.size()) {
        TouchRecord& record = touches[known - 1];
        if (record.manifold == &manifold && record.objects[0] == object0 && record.objects[1] == object1) {
            if (record.singleParts)
                return &record;
            const btManifoldPoint& point = manifold.getContactPoint(0);
            if (record.indices[0] == point.m_index0 && record.indices[1] == point.m_index1)
                return &record;
        }
    }
    const btManifoldPoint& first = manifold.getContactPoint(0);
    const auto* body0 = static_cast<const BodyState*>(object0->getUserPointer());
    const auto* body1 = static_cast<const BodyState*>(object1->getUserPointer());
    if (!body0 || !body1 || !body0->inWorld || !body1->inWorld)
        return nullptr;
    const bool trigger0 = object0->getUserIndex() == TriggerObject;
    const bool trigger1 = object1->getUserIndex() == TriggerObject;
    PxShape* shape0 = trigger0 ? body0->TriggerShape(first.m_index0) : body0->SolidShape(first.m_index0);
    PxShape* shape1 = trigger1 ? body1->TriggerShape(first.m_index1) : body1->SolidShape(first.m_index1);
    if (!shape0 || !shape1 || !shape0->getActor() || !shape1->getActor())
        return nullptr;
    const bool trigger = trigger0 || trigger1;
    if (trigger && !Overlapping(manifold))
        return nullptr;
    // The trigger, when there is one, comes first; otherwise Bullet's order.
    const bool swap = trigger1;
    const PairKey key{swap ? shape1 : shape0, swap ? shape0 : shape1};
    const auto [entry, inserted] = touchIndex.try_emplace(key, touches.size());
    if (inserted)
        touches.emplace_back();
    added = inserted;
    TouchRecord& record = touches[entry->second];
    record.shapes[0] = static_cast<PxShape*>(const_cast<void*>(key.a));
    record.shapes[1] = static_cast<PxShape*>(const_cast<void*>(key.b));
    record.actors[0] = record.shapes[0]->getActor();
    record.actors[1] = record.shapes[1]->getActor();
    // The shader answers once per pair, as in PhysX; a pair that changed kind (a body made
    // kinematic) was removed from the world and comes back as a new pair.
    if (inserted || record.trigger != trigger)
        PairFlags(*body0, trigger0, *body1, trigger1, record.pairFlags);
    record.trigger = trigger;
    record.manifold = &manifold;
    record.objects[0] = object0;
    record.objects[1] = object1;
    record.indices[0] = first.m_index0;
    record.indices[1] = first.m_index1;
    // Parts are rebuilt only out of the world, which clears every slot's record.
    record.singleShapes = record.actors[0]->getNbShapes() == 1 && record.actors[1]->getNbShapes() == 1;
    record.singleParts = (trigger0 ? body0->triggerParts : body0->solidParts).size() == 1 &&
                         (trigger1 ? body1->triggerParts : body1->solidParts).size() == 1;
    slotRecords[slot] = entry->second + 1;
    return &record;
}

void SceneState::EraseTouch(size_t index) {
    touchIndex.erase(PairKey{touches[index].shapes[0], touches[index].shapes[1]});
    if (index + 1 != touches.size()) {
        touches[index] = touches.back();
        touchIndex[PairKey{touches[index].shapes[0], touches[index].shapes[1]}] = index;
    }
    touches.pop_back();
}

namespace {

// Records touched in this step get this step's stamp; the others were lost. Returns the number
// of manifolds, each with its slot.
// Sizes the slots' records for this many manifolds; a body that left the world voids them all.
void SizeSlots(SceneState& s, int manifolds) {
    if (s.slotsMembership != s.membership) {
        s.slotRecords.assign(static_cast<size_t>(manifolds), 0);
        s.slotsMembership = s.membership;
    } else {
        s.slotRecords.resize(static_cast<size_t>(manifolds), 0);
    }
}

int BeginGathering(SceneState& s, bool contactsWanted) {
    ++s.stamp;
    s.touchedNow.clear();
    s.pendingPoints.clear();
    s.pendingManifolds.clear();
    s.pointsInManifolds = false;
    s.contactsWanted = contactsWanted;
    const int manifolds = s.dispatcher.getNumManifolds();
    SizeSlots(s, manifolds);
    return manifolds;
}

bool OfATrigger(const btPersistentManifold& manifold) {
    return manifold.getBody0()->getUserIndex() == TriggerObject || manifold.getBody1()->getUserIndex() == TriggerObject;
}

// Stamps the record of each touching manifold (of a trigger pair only, unless contacts are
// wanted) and queues the manifolds whose points a contact report reads. Returns whether a trigger
// pair touched.
bool StampTouches(SceneState& s, int manifolds) {
    bool triggersTouched = false;
    // The manifolds have left the cache by the end of the step, and each costs a miss when its
    // count and bodies are read (they sit at its end, after its points), as does the record it
    // names: those of a few manifolds ahead are asked for while this one is looked at.
    btPersistentManifold* const* all = s.dispatcher.getInternalManifoldPointer();
    constexpr int Ahead = 8;
    auto prefetch = [&s, all](int m) {
        const char* end = reinterpret_cast<const char*>(all[m] + 1);
        __builtin_prefetch(end - 1);
        __builtin_prefetch(end - 65);
        // And the record the slot named last step.
        if (const size_t known = s.slotRecords[static_cast<size_t>(m)]; known != 0 && known <= s.touches.size())
            __builtin_prefetch(&s.touches[known - 1]);
    };
    for (int m = 0; m < std::min(Ahead, manifolds); ++m)
        prefetch(m);
    for (int m = 0; m < manifolds; ++m) {
        if (m + Ahead < manifolds)
            prefetch(m + Ahead);
        const btPersistentManifold* manifold = s.dispatcher.getManifoldByIndexInternal(m);
        const int count = manifold->getNumContacts();
        if (count == 0 || (!s.contactsWanted && !OfATrigger(*manifold)))
            continue;
        bool added = false;
        TouchRecord* found = s.LookUpTouch(*manifold, m, added);
        if (!found || (found->trigger && !Overlapping(*manifold)))
            continue;
        TouchRecord& record = *found;
        triggersTouched |= record.trigger;
        if (record.stamp != s.stamp) {
            record.persists = !added && record.stamp == s.stamp - 1;
            record.stamp = s.stamp;
            record.manifoldFirst = static_cast<uint32_t>(s.pendingManifolds.size());
            record.manifoldCount = 0;
            record.pointCount = 0;
            s.touchedNow.push_back(static_cast<size_t>(&record - s.touches.data()));
        }
        if (record.trigger || !s.contactsWanted || !(record.pairFlags & PxPairFlag::eNOTIFY_CONTACT_POINTS))
            continue;
        if (record.manifoldFirst + record.manifoldCount != s.pendingManifolds.size()) {
            // A second manifold of the pair after other pairs' manifolds: its first ones move up.
            s.pendingManifolds.reserve(s.pendingManifolds.size() + record.manifoldCount + 1);
            const size_t from = record.manifoldFirst;
            record.manifoldFirst = static_cast<uint32_t>(s.pendingManifolds.size());
            for (size_t i = 0; i < record.manifoldCount; ++i)
                s.pendingManifolds.push_back(s.pendingManifolds[from + i]);
        }
        // The points are read from the manifold when a callback extracts them.
        s.pendingManifolds.push_back(manifold);
        ++record.manifoldCount;
        record.pointCount += static_cast<uint32_t>(count);
    }
    return triggersTouched;
}

void ReportTrigger(SceneState& s, const TouchRecord& record, PxPairFlag::Enum status) {
    if (status == PxPairFlag::eNOTIFY_TOUCH_PERSISTS)
        return;
    PxTriggerPair pair;
    pair.triggerShape = record.shapes[0];
    pair.triggerActor = record.actors[0];
    pair.otherShape = record.shapes[1];
    pair.otherActor = record.actors[1];
    pair.status = status;
    s.pendingTriggers.push_back(pair);
}

// Sets `regroup` when the pair joins a report whose pairs are not the last ones.
void ReportContact(SceneState& s, const TouchRecord& record, PxPairFlag::Enum status, bool& regroup) {
    // Shape pairs of one actor pair share a header. Two actors of one shape each have no other
    // shape pair, so they need no look-up.
    size_t slot = s.pendingContacts.size();
    bool added = true;
    // A record looked up in this step knows its actors' shape counts (shapes change only out of
    // the world, and the lookup after that reads them again).
    const bool singleShapes = record.stamp == s.stamp
                                  ? record.singleShapes
                                  : record.actors[0]->getNbShapes() == 1 && record.actors[1]->getNbShapes() == 1;
    if (!singleShapes) {
        const auto [entry, inserted] =
            s.reportOfActors.try_emplace(PairKey{record.actors[0], record.actors[1]}, s.pendingContacts.size());
        slot = entry->second;
        added = inserted;
    }
    if (added) {
        ContactReport& contact = s.pendingContacts.emplace_back();
        contact.header.actors[0] = record.actors[0];
        contact.header.actors[1] = record.actors[1];
        contact.first = s.pendingPairs.size();
    } else {
        regroup = true;
    }
    PxContactPair& pair = s.pendingPairs.emplace_back();
    pair.shapes[0] = record.shapes[0];
    pair.shapes[1] = record.shapes[1];
    pair.events = status;
    const bool lost = status == PxPairFlag::eNOTIFY_TOUCH_LOST;
    pair.contactCount = lost ? 0 : static_cast<PxU8>(std::min<uint32_t>(record.pointCount, 255));
    if (pair.contactCount > 0) {
        pair.manifolds = s.pendingManifolds.data() + record.manifoldFirst;
        pair.manifoldCount = record.manifoldCount;
        s.pointsInManifolds = true;
    }
    s.pairReports.push_back(slot);
    ++s.pendingContacts[slot].count;
}

void Report(SceneState& s, const TouchRecord& record, PxPairFlag::Enum status, bool& regroup) {
    if (!(record.pairFlags & status) || (!record.trigger && !s.contactsWanted))
        return;
    if (record.trigger)
        ReportTrigger(s, record, status);
    else
        ReportContact(s, record, status, regroup);
}

// Each report's pairs side by side, in the order they came.
void GroupPairsByReport(SceneState& s) {
    size_t next = 0;
    for (ContactReport& contact : s.pendingContacts) {
        contact.first = next;
        next += contact.count;
        contact.count = 0;
    }
    s.regrouped.resize(s.pendingPairs.size());
    for (size_t i = 0; i < s.pendingPairs.size(); ++i) {
        ContactReport& contact = s.pendingContacts[s.pairReports[i]];
        s.regrouped[contact.first + contact.count++] = s.pendingPairs[i];
    }
    s.pendingPairs.swap(s.regrouped);
}

}  // namespace

void SceneState::DropContactPairs() {
    std::erase_if(touches, [](const TouchRecord& record) { return !record.trigger; });
    touchIndex.clear();
    for (size_t i = 0; i < touches.size(); ++i)
        touchIndex.emplace(PairKey{touches[i].shapes[0], touches[i].shapes[1]}, i);
    std::fill(slotRecords.begin(), slotRecords.end(), 0);
    pairsFollowed = false;
}

void SceneState::FollowPairsAgain() {
    // The manifolds still hold the last step's touches: their pairs touched in that step.
    const int manifolds = dispatcher.getNumManifolds();
    SizeSlots(*this, manifolds);
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(m);
        if (manifold.getNumContacts() == 0 || OfATrigger(manifold))
            continue;
        bool added = false;
        if (TouchRecord* record = LookUpTouch(manifold, m, added))
            record->stamp = stamp;
    }
    pairsFollowed = true;
}

void SceneState::GatherTouches(bool wanted) {
    const int manifolds = BeginGathering(*this, wanted);
    if (!wanted && pairsFollowed)
        DropContactPairs();
    // Declined, a world without triggers has no pair to follow.
    const bool triggersTouched = (wanted || triggersInWorld > 0) && StampTouches(*this, manifolds);

    // Found and persists in Bullet's pair order, then lost. The manifolds are final now.
    reportOfActors.clear();
    pendingPairs.clear();
    pairReports.clear();
    bool regroup = false;
    // Without contact reports only trigger pairs report their touches.
    if (contactsWanted || triggersTouched) {
        for (size_t index : touchedNow) {
            const TouchRecord& record = touches[index];
            Report(*this, record,
                   record.persists ? PxPairFlag::eNOTIFY_TOUCH_PERSISTS : PxPairFlag::eNOTIFY_TOUCH_FOUND, regroup);
        }
    }
    // When every remembered pair touched again nothing was lost: no scan.
    if (touchedNow.size() != touches.size()) {
        for (size_t i = 0; i < touches.size();) {
            if (touches[i].stamp == stamp) {
                ++i;
                continue;
            }
            Report(*this, touches[i], PxPairFlag::eNOTIFY_TOUCH_LOST, regroup);
            EraseTouch(i);  // the last record moves here and is looked at next
        }
    }
    if (regroup)
        GroupPairsByReport(*this);
}

// [SECTION] Delivery ------------------------------------------------------------------------------

void SceneState::Forget(PxRigidActor& actor) {
    for (ContactReport& contact : pendingContacts) {
        if (contact.header.actors[0] == &actor || contact.header.actors[1] == &actor)
            contact.header.actors[0] = contact.header.actors[1] = nullptr;
    }
    for (PxTriggerPair& pair : pendingTriggers) {
        if (pair.triggerActor == &actor || pair.otherActor == &actor)
            pair.triggerActor = pair.otherActor = nullptr;
    }
    for (size_t i = 0; i < touches.size();) {
        if (touches[i].actors[0] == &actor || touches[i].actors[1] == &actor)
            EraseTouch(i);
        else
            ++i;
    }
}

void SceneState::ForgetShape(const PxShape* shape) {
    for (size_t i = 0; i < touches.size();) {
        if (touches[i].shapes[0] == shape || touches[i].shapes[1] == shape)
            EraseTouch(i);
        else
            ++i;
    }
    for (PxContactPair& pair : pendingPairs) {
        if (pair.shapes[0] == shape || pair.shapes[1] == shape)
            pair.shapes[0] = pair.shapes[1] = nullptr;
    }
    for (PxTriggerPair& pair : pendingTriggers) {
        if (pair.triggerShape == shape || pair.otherShape == shape)
            pair.triggerActor = pair.otherActor = nullptr;
    }
}

void SceneState::CopyPendingPoints() {
    if (!pointsInManifolds)
        return;
    pointsInManifolds = false;
    size_t total = 0;
    for (const PxContactPair& pair : pendingPairs)
        total += pair.manifolds ? pair.contactCount : 0;
    for (const PxContactPair& pair : delivered)
        total += pair.manifolds ? pair.contactCount : 0;
    // Reserved once: the copies' addresses hold while the reports are delivered.
    pendingPoints.clear();
    pendingPoints.reserve(total);
    auto copy = [this](PxContactPair& pair) {
        if (!pair.manifolds)
            return;
        const size_t first = pendingPoints.size();
        pendingPoints.resize(first + pair.contactCount);
        pair.extractContacts(pendingPoints.data() + first, pair.contactCount);
        pair.points = pendingPoints.data() + first;
        pair.manifolds = nullptr;
        pair.manifoldCount = 0;
    };
    for (PxContactPair& pair : pendingPairs)
        copy(pair);
    for (PxContactPair& pair : delivered)
        copy(pair);
}

void SceneState::Deliver() {
    if (!callback) {
        pendingContacts.clear();
        pendingTriggers.clear();
        pointsInManifolds = false;
        return;
    }
    delivering = true;
    // A report's points are read from Bullet's manifolds when it is delivered, and by then they
    // have left the cache: those of a few reports ahead are asked for while one is handled
    // (never for pairs whose points were copied out, which a handler's release may have done).
    constexpr size_t Ahead = 4;
    auto prefetch = [this](size_t i) {
        if (!pointsInManifolds)
            return;
        const ContactReport& contact = pendingContacts[i];
        for (size_t p = contact.first; p < contact.first + contact.count; ++p) {
            const PxContactPair& pair = pendingPairs[p];
            if (!pair.manifolds)
                continue;
            for (PxU32 m = 0; m < pair.manifoldCount; ++m) {
                const btPersistentManifold* manifold = pair.manifolds[m];
                // The count and bodies at its end, then what is read of each point.
                __builtin_prefetch(reinterpret_cast<const char*>(manifold + 1) - 1);
                for (int point = 0; point < std::min<int>(pair.contactCount, MANIFOLD_CACHE_SIZE); ++point) {
                    const btManifoldPoint& at = manifold->getContactPoint(point);
                    __builtin_prefetch(&at.m_positionWorldOnB);
                    __builtin_prefetch(&at.m_normalWorldOnB);
                    __builtin_prefetch(&at.m_appliedImpulse);
                }
            }
        }
    };
    for (size_t i = 0; i < std::min(Ahead, pendingContacts.size()); ++i)
        prefetch(i);
    // Handlers may release actors (their entries are cleared as they go) or the scene itself
    // (the lists are emptied); indices stay valid either way.
    for (size_t i = 0; i < pendingContacts.size() && !releaseRequested; ++i) {
        if (i + Ahead < pendingContacts.size())
            prefetch(i + Ahead);
        ContactReport& contact = pendingContacts[i];
        if (!contact.header.actors[0] || !contact.header.actors[1])
            continue;
        delivered.clear();
        for (size_t p = contact.first; p < contact.first + contact.count; ++p) {
            if (pendingPairs[p].shapes[0] && pendingPairs[p].shapes[1])
                delivered.push_back(pendingPairs[p]);
        }
        const PxContactPairHeader header = contact.header;
        if (!delivered.empty())
            callback->onContact(header, delivered.data(), static_cast<PxU32>(delivered.size()));
    }
    for (size_t i = 0; i < pendingTriggers.size() && !releaseRequested; ++i) {
        PxTriggerPair pair = pendingTriggers[i];
        if (pair.triggerActor && pair.otherActor)
            callback->onTrigger(&pair, 1);
    }
    delivering = false;
    pendingContacts.clear();
    pendingTriggers.clear();
    pointsInManifolds = false;  // the pairs are not handed out again
    if (releaseRequested)
        delete &scene;
}

}  // namespace detail

PxU32 PxContactPair::extractContacts(PxContactPairPoint* buffer, PxU32 bufferSize) const {
    const PxU32 count = std::min<PxU32>(contactCount, bufferSize);
    if (!manifolds) {
        for (PxU32 i = 0; i < count; ++i)
            buffer[i] = points[i];
        return count;
    }
    PxU32 written = 0;
    for (PxU32 m = 0; m < manifoldCount && written < count; ++m) {
        const btPersistentManifold& manifold = *manifolds[m];
        for (int i = 0; i < manifold.getNumContacts() && written < count; ++i) {
            const btManifoldPoint& point = manifold.getContactPoint(i);
            PxContactPairPoint& out = buffer[written++];
            // Bullet's normal points from body 1 to body 0: from the second shape to the first
            // (a contact pair keeps Bullet's order; only a trigger comes first).
            const btVector3& normal = point.m_normalWorldOnB;
            out.position = detail::ToPx((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * btScalar(0.5));
            out.separation = static_cast<float>(point.getDistance());
            out.normal = detail::ToPx(normal);
            out.impulse = detail::ToPx(normal * point.getAppliedImpulse());
            out.internalFaceIndex0 = out.internalFaceIndex1 = 0xFFFFFFFFu;
        }
    }
    return written;
}

}  // namespace physx
