// Device-dependent ids: managers, id objects, the per-device created and
// used sets and the records they queue.
#include "engine/gr/grid.h"

#include "support/testsupport.h"
#include "tests/engine/gr/grtest.h"

namespace {

// Adds nothing to the base class but a public constructor, so the tests see the plain id handling.
class TestIdObject : public GrIdObject {
public:
    explicit TestIdObject(unsigned type) : GrIdObject(type) {}
};

// Takes the one reference the test owns, so a single Release ends the object and gives its id
// back.
TestIdObject* NewIdObject(unsigned type) {
    TestIdObject* object = new TestIdObject(type);
    object->AddRef();
    return object;
}

class GrId : public GrTest {};

} // namespace

TEST_F(GrId, ManagerHandsOutIdsFromOneAndReusesTheLastFreedFirst) {
    GrIdManager manager;
    TestIdObject object(DDI_IDS);           // only its address is stored
    unsigned ids[8];
    for (unsigned i = 0; i < 8; ++i)
        ids[i] = GrIdManagerCreate(&manager, &object);
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(ids[i], i + 1);
    EXPECT_EQ(GrIdManagerLookup(&manager, 0), nullptr);
    EXPECT_FALSE(GrIdManagerIsValid(&manager, 0));
    EXPECT_FALSE(GrIdManagerIsValid(&manager, 9));

    // Freed ids come back last in, first out: after 5 and then 7, the next ids are 7, 5 and, with
    // none left over, the new id 9.
    GrIdManagerFree(&manager, 5);
    GrIdManagerFree(&manager, 7);
    EXPECT_FALSE(GrIdManagerIsValid(&manager, 5));
    EXPECT_EQ(GrIdManagerCreate(&manager, &object), 7u);
    EXPECT_EQ(GrIdManagerCreate(&manager, &object), 5u);
    EXPECT_EQ(GrIdManagerCreate(&manager, &object), 9u);
    EXPECT_EQ(GrIdManagerLookup(&manager, 9), &object);
}

TEST_F(GrId, ManagerMisuseAssertsAndChangesNothing) {
    GrIdManager manager;
    TestIdObject object(DDI_IDS);
    // One id is in use now. The misuse below must not disturb that, so the last creation has to
    // give 2.
    EXPECT_EQ(GrIdManagerCreate(&manager, &object), 1u);
    AssertCapture capture;
    EXPECT_EQ(GrIdManagerCreate(&manager, nullptr), DDI_INVALID_ID);
    EXPECT_TRUE(capture.saw("object"));
    // Id 3 was never handed out and lies past the end of the array, which is what the index
    // assertion catches.
    GrIdManagerFree(&manager, 3);
    EXPECT_TRUE(capture.saw("index < m_refArray.Count()"));
    // Entry 0 does exist in the array but holds no object, so this passes the range check and
    // fails on the empty entry.
    GrIdManagerFree(&manager, 0);
    EXPECT_TRUE(capture.saw("m_refArray[index]"));
    EXPECT_EQ(GrIdManagerLookup(&manager, 4), nullptr);
    capture.clear();
    // Nothing was freed: the next id is a new one.
    EXPECT_EQ(GrIdManagerCreate(&manager, &object), 2u);
    EXPECT_EQ(capture.count(), 0u);
}

TEST_F(GrId, ObjectsCarryAnIdExactlyWhileTheirTypeIsValid) {
    TestIdObject* texture = NewIdObject(DDI_TYPE_TEXTURE);
    // Saved now because the object is gone by the time the id is looked up again at the end.
    unsigned id = texture->m_id;
    EXPECT_NE(id, DDI_INVALID_ID);
    EXPECT_EQ(texture->m_type, (unsigned)DDI_TYPE_TEXTURE);
    EXPECT_EQ(GrIdLookup(DDI_TYPE_TEXTURE, id), texture);

    // DDI_IDS stands for no type, so the object starts without an id and gets one only through
    // AssignId.
    TestIdObject* list = NewIdObject(DDI_IDS);
    EXPECT_EQ(list->m_id, DDI_INVALID_ID);
    list->AssignId(DDI_TYPE_MATERIAL_TEXTURES);
    EXPECT_EQ(list->m_type, (unsigned)DDI_TYPE_MATERIAL_TEXTURES);
    {
        AssertCapture capture;
        // A second assignment would lose track of the first id, so the object must have none when
        // AssignId is called.
        list->AssignId(DDI_TYPE_MATERIAL_TEXTURES);
        EXPECT_TRUE(capture.saw("m_id == DDI_INVALID_ID"));
    }
    // Type and id are reset together, which puts the object back in the state it was created in.
    list->ReleaseId();
    EXPECT_EQ(list->m_id, DDI_INVALID_ID);
    EXPECT_EQ(list->m_type, (unsigned)DDI_IDS);
    list->Release();

    texture->Release();
    AssertCapture capture;
    EXPECT_EQ(GrIdLookup(DDI_TYPE_TEXTURE, id), nullptr);
    EXPECT_TRUE(capture.saw("ptr"));
}

TEST_F(GrId, TypedLookupRefusesAnObjectOfAnotherType) {
    TestIdObject* geoset = NewIdObject(DDI_TYPE_GEOSET);
    // Plant the object under the texture manager's next id.
    GrIdManager* textures = GrIdGetManager(DDI_TYPE_TEXTURE);
    // The texture manager now leads to an object whose own type is geoset. The manager itself
    // accepts this; it is the typed lookup that compares the types.
    unsigned id = GrIdManagerCreate(textures, geoset);
    {
        AssertCapture capture;
        EXPECT_EQ(GrIdLookup(DDI_TYPE_TEXTURE, id), nullptr);
        EXPECT_TRUE(capture.saw("ptr->m_type == type"));
    }
    // The planted entry has to be removed by hand. Releasing the geoset gives back only its own
    // id, and the texture manager would be left pointing at a dead object.
    GrIdManagerFree(textures, id);
    geoset->Release();
}

TEST_F(GrId, ReleasingAnIdQueuesOneReleaseOnEachDeviceThatCreatedIt) {
    GrDevice* a = BareDevice();
    GrDevice* b = BareDevice();
    GrDevice* c = BareDevice();
    TestIdObject* texture = NewIdObject(DDI_TYPE_TEXTURE);
    TestIdObject* other = NewIdObject(DDI_TYPE_TEXTURE);
    unsigned id = texture->m_id;
    // Devices a and c know the texture while b knows only the other one, so b shows that a release
    // goes by id and not just by type.
    GrDdiIdMarkCreated(a->m_id, DDI_TYPE_TEXTURE, id);
    GrDdiIdMarkCreated(c->m_id, DDI_TYPE_TEXTURE, id);
    GrDdiIdMarkCreated(b->m_id, DDI_TYPE_TEXTURE, other->m_id);

    texture->Release();
    for (GrDevice* device : {a, c}) {
        auto records = GrRecords(device, GR_QUEUE_RELEASE);
        ASSERT_EQ(records.size(), 1u);
        auto cmd = reinterpret_cast<const GrDdiCmdReleaseId*>(records[0]);
        // The record is 16 bytes before GrDdiRecordBytes: an 8-byte header, the type and the id.
        EXPECT_EQ(cmd->hdr.size, GrDdiRecordBytes(16));
        EXPECT_EQ(cmd->hdr.type, (unsigned)DDI_CMD_RELEASE_ID);
        EXPECT_EQ(cmd->type, (unsigned)DDI_TYPE_TEXTURE);
        EXPECT_EQ(cmd->id, id);
    }
    EXPECT_TRUE(GrRecords(b, GR_QUEUE_RELEASE).empty());

    // The bits were cleared: the reused id releases nothing on its own.
    TestIdObject* reuse = NewIdObject(DDI_TYPE_TEXTURE);
    // The last freed id is handed out first, so the new texture gets the old number. Had the
    // created bits stayed set, releasing it would queue a second record on a.
    EXPECT_EQ(reuse->m_id, id);
    reuse->Release();
    EXPECT_EQ(GrRecords(a, GR_QUEUE_RELEASE).size(), 1u);

    // Types the back end never mirrors queue nothing.
    TestIdObject* model = NewIdObject(DDI_TYPE_MODEL);
    model->Release();
    EXPECT_EQ(GrRecords(a, GR_QUEUE_RELEASE).size(), 1u);
    // The release that b did not get before arrives now, when the texture it created goes.
    other->Release();
    EXPECT_EQ(GrRecords(b, GR_QUEUE_RELEASE).size(), 1u);
}

TEST_F(GrId, ADestroyedDeviceGetsNoReleaseRecords) {
    GrDevice* a = BareDevice();
    TestIdObject* texture = NewIdObject(DDI_TYPE_TEXTURE);
    GrDdiIdMarkCreated(a->m_id, DDI_TYPE_TEXTURE, texture->m_id);
    // This drops the device's created set, so the release that follows no longer finds the device.
    // The queue itself can still be read through a.
    GrIdDeviceRelease(a->m_id);
    texture->Release();
    EXPECT_TRUE(GrRecords(a, GR_QUEUE_RELEASE).empty());
}

TEST_F(GrId, MarkUsedTakesIdsByMaskUnlessThereAreManyAndCountsEachOnce) {
    GrDevice* device = BareDevice();
    unsigned deviceId = device->m_id;
    // Bit i of the mask selects ids[i]: 0x5 takes the first and the third. Invalid ids are skipped
    // and repeated ones count once. The marked list must be in ascending order, because it is
    // compared with a scan of the bits.
    struct Case {
        std::vector<unsigned> ids;
        unsigned mask;
        std::vector<unsigned> marked;
    };
    std::vector<unsigned> forty;
    // Forty ids are more than a 32-bit mask can describe, so all of them are taken although the
    // mask is 0.
    for (unsigned i = 0; i < 40; ++i)
        forty.push_back(100 + i);
    const Case cases[] = {
        {{3, 4, 5}, 0x5, {3, 5}},
        {{3, DDI_INVALID_ID, 70}, 0x7, {3, 70}},
        {{3, 3, 3}, 0x7, {3}},
        {forty, 0, forty},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty set; otherwise the ids of the case before would be
        // counted too.
        GrIdClearUsed(deviceId);
        GrIdMarkUsed(deviceId, (unsigned)c.ids.size(), c.ids.data(), c.mask, 0);
        EXPECT_EQ(GrIdGetUsedCount(deviceId), c.marked.size());
        // Drops the record of the previous case, so that the search below can only find the new
        // one.
        device->m_queue[GR_QUEUE_RESOURCE].Truncate(0);
        GrIdSendUsed(deviceId);
        auto cmd = GrFindRecord<GrDdiCmdUsedIds>(device, GR_QUEUE_RESOURCE, DDI_CMD_USED_IDS);
        ASSERT_NE(cmd, nullptr);
        std::vector<unsigned> set;
        // Turns the bit set back into ids. Id 70, for example, is bit 6 of word 2, as 32 * 2 + 6 =
        // 70.
        for (unsigned w = 0; w < cmd->count; ++w)
            for (unsigned b = 0; b < 32; ++b)
                if (cmd->Words()[w] & (1u << b))
                    set.push_back(32 * w + b);
        EXPECT_EQ(set, c.marked);
    }
}

TEST_F(GrId, UsedSetTravelsWithEveryFlushOnceUsedEvenWhenClear) {
    GrDevice* device = BareDevice();
    unsigned deviceId = device->m_id;
    // Nothing has been marked on this device yet, so no record is queued.
    GrIdSendUsed(deviceId);
    EXPECT_TRUE(GrRecords(device, GR_QUEUE_RESOURCE).empty());

    // Id 33 is bit 1 of word 1, so the set grows to two words.
    const unsigned ids[] = {33};
    GrIdMarkUsed(deviceId, 1, ids, 1, 0);
    GrIdClearUsed(deviceId);
    GrIdSendUsed(deviceId);
    auto cmd = GrFindRecord<GrDdiCmdUsedIds>(device, GR_QUEUE_RESOURCE, DDI_CMD_USED_IDS);
    ASSERT_NE(cmd, nullptr);
    // Clearing zeroes the words but keeps their number. The record is still sent, with 12 bytes in
    // front of two 4-byte words.
    EXPECT_EQ(cmd->count, 2u);
    EXPECT_EQ(cmd->hdr.size, GrDdiRecordBytes(12 + 8));
    EXPECT_EQ(cmd->Words()[0] | cmd->Words()[1], 0u);
    EXPECT_EQ(GrIdGetUsedCount(deviceId), 0u);

    AssertCapture capture;
    // The last argument is a depth and must not be negative.
    GrIdMarkUsed(deviceId, 1, ids, 1, -1);
    EXPECT_TRUE(capture.saw("depth >= 0"));
}

TEST_F(GrId, TextureUpdatesGoToTheDevicesThatCreatedTheTexture) {
    GrDevice* a = BareDevice();
    GrDevice* b = BareDevice();
    TestIdObject* texture = NewIdObject(DDI_TYPE_TEXTURE);
    GrDdiIdMarkCreated(b->m_id, DDI_TYPE_TEXTURE, texture->m_id);
    const unsigned rect[4] = {1, 2, 3, 4};
    // Only b has created the texture, so a gets nothing.
    GrIdSendTextureUpdate(texture->m_id, rect);
    EXPECT_TRUE(GrRecords(a, GR_QUEUE_RESOURCE).empty());
    auto cmd = GrFindRecord<GrDdiCmdTextureUpdate>(b, GR_QUEUE_RESOURCE, DDI_CMD_TEXTURE_UPDATE);
    ASSERT_NE(cmd, nullptr);
    // 28 bytes: the 8-byte header, the texture id and the four values of the rectangle.
    EXPECT_EQ(cmd->hdr.size, GrDdiRecordBytes(28));
    EXPECT_EQ(cmd->textureId, texture->m_id);
    EXPECT_EQ(cmd->rect[0], 1u);
    EXPECT_EQ(cmd->rect[3], 4u);
    texture->Release();
}
