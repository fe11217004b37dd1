/*
 * Checks the runtime class records that the DECLARE and IMPLEMENT macros attach to CObject
 * classes. A small chain, OShape, OSquare and OTile, uses one macro pair per level, from a bare
 * record through creation by name to serialization, and OOther stands outside the chain as the
 * negative case. The tests read the records, walk from derived to base, create objects by name and
 * check which classes count as serializable.
 */
#include "platform/core/object.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Has a record, so kind tests work, but cannot be created by name.
class OShape : public CObject {
    DECLARE_DYNAMIC(OShape)
public:
    int sides = 0;
};
IMPLEMENT_DYNAMIC(OShape, CObject)

class OSquare : public OShape {
    DECLARE_DYNCREATE(OSquare)
protected:
    OSquare() { sides = 4; }  // creatable by name through a protected constructor
};
IMPLEMENT_DYNCREATE(OSquare, OShape)

class OTile : public OSquare {
    DECLARE_SERIAL(OTile)
public:
    OTile() = default;
    int colour = 7;
};
IMPLEMENT_SERIAL(OTile, OSquare, 5)

class OOther : public CObject {
    DECLARE_SERIAL(OOther)
};
// The flag and the schema number share one value, so the record is expected to hold both, not the
// bare 2.
IMPLEMENT_SERIAL(OOther, CObject, VERSIONABLE_SCHEMA | 2)

TEST(RuntimeClass, RecordsHoldNameSizeSchemaAndBase) {
    const CRuntimeClass* tile = RUNTIME_CLASS(OTile);
    EXPECT_STREQ(tile->m_lpszClassName, "OTile");
    EXPECT_EQ(tile->m_nObjectSize, static_cast<int>(sizeof(OTile)));
    EXPECT_EQ(tile->m_wSchema, 5u);
    EXPECT_EQ(tile->m_pBaseClass, RUNTIME_CLASS(OSquare));
    // A class that can be created but was given no schema is marked with NO_SCHEMA.
    EXPECT_EQ(RUNTIME_CLASS(OSquare)->m_wSchema, NO_SCHEMA);
    // The null base ends the chain that derivation tests follow.
    EXPECT_EQ(RUNTIME_CLASS(CObject)->m_pBaseClass, nullptr);
    EXPECT_EQ(RUNTIME_CLASS(OOther)->m_wSchema, VERSIONABLE_SCHEMA | 2u);
}

TEST(RuntimeClass, DerivationAndKind) {
    OTile tile;
    // Going through a CObject reference shows that the record found is that of the actual object,
    // not of the reference's type.
    const CObject& obj = tile;
    EXPECT_EQ(obj.GetRuntimeClass(), RUNTIME_CLASS(OTile));
    for (const CRuntimeClass* base : {RUNTIME_CLASS(OTile), RUNTIME_CLASS(OSquare), RUNTIME_CLASS(OShape),
                                      RUNTIME_CLASS(CObject)}) {
        EXPECT_TRUE(obj.IsKindOf(base)) << base->m_lpszClassName;
    }
    EXPECT_FALSE(obj.IsKindOf(RUNTIME_CLASS(OOther)));
    EXPECT_FALSE(RUNTIME_CLASS(OShape)->IsDerivedFrom(RUNTIME_CLASS(OTile)));
    EXPECT_EQ(DYNAMIC_DOWNCAST(OShape, &tile), &tile);
    EXPECT_EQ(DYNAMIC_DOWNCAST(OOther, &tile), nullptr);
    // A null object gives null and is not an error.
    EXPECT_EQ(DYNAMIC_DOWNCAST(OOther, static_cast<CObject*>(nullptr)), nullptr);
}

TEST(RuntimeClass, DynamicCreationByName) {
    // The caller owns the created object, so it goes straight into a unique_ptr.
    std::unique_ptr<CObject> square(CRuntimeClass::CreateObject("OSquare"));
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->GetRuntimeClass(), RUNTIME_CLASS(OSquare));
    // The value 4 is set only in the protected constructor, so it proves that this constructor
    // ran.
    EXPECT_EQ(static_cast<OShape*>(square.get())->sides, 4);

    std::unique_ptr<CObject> tile(RUNTIME_CLASS(OTile)->CreateObject());
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(static_cast<OTile*>(tile.get())->colour, 7);

    // OShape has a record but no create function.
    EXPECT_EQ(CRuntimeClass::FromName("OShape"), RUNTIME_CLASS(OShape));
    EXPECT_EQ(CRuntimeClass::CreateObject("OShape"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("NoSuchClass"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("otile"), nullptr) << "names are case-sensitive";
    EXPECT_EQ(CRuntimeClass::FromName("CObject"), RUNTIME_CLASS(CObject));
}

TEST(RuntimeClass, OnlyClassesWithSchemaAndCreatorAreSerializable) {
    EXPECT_TRUE(RUNTIME_CLASS(OTile)->IsSerializable());
    EXPECT_TRUE(RUNTIME_CLASS(OOther)->IsSerializable());
    // OSquare can be created but has no schema; OShape and CObject have neither, so none of the
    // three qualifies.
    EXPECT_FALSE(RUNTIME_CLASS(OSquare)->IsSerializable());
    EXPECT_FALSE(RUNTIME_CLASS(OShape)->IsSerializable());
    EXPECT_FALSE(RUNTIME_CLASS(CObject)->IsSerializable());
    OTile tile;
    EXPECT_TRUE(tile.IsSerializable());
}

}  // namespace
