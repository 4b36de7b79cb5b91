#include "engine/graphics/ErrorNames.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

TEST(ErrorNames, CodesGiveTheirConstantNamesAndOthersTheirHexText)
{
    struct Case
    {
        uint32_t code;
        const char* text;
    };
    const Case cases[] = {
        {0, "DDOK"},
        {0x887601C2u, "DDERR_SURFACELOST"},
        {0x887601B8u, "DDERR_SURFACEISOBSCURED"},
        {0x8876024Eu, "DDERR_UNSUPPORTEDMODE"},
        {0x8876024Du, "DDERR_NOTPALETTIZED"},
        {0x88760005u, "DDERR_ALREADYINITIALIZED"},
        {0x887602BBu, "DDERR_DEVICEDOESNTOWNSURFACE"},
        // Codes several constants share give one name.
        {0x80004001u, "DDERR_UNSUPPORTED"},
        {0x80004005u, "DSERR_GENERIC"},
        {0x8007000Eu, "E_OUTOFMEMORY"},
        {0x80070057u, "DDERR_INVALIDPARAMS"},
        // The 3D device's codes from 700 up, including the far block.
        {0x887602BCu, "D3DERR_BADMAJORVERSION"},
        {0x88760800u, "D3DERR_INVALIDVERTEXFORMAT"},
        {0x88760836u, "D3DERR_NOTINBEGINSTATEBLOCK"},
        {0x8878000Au, "DSERR_ALLOCATED"},
        {0x887800AAu, "DSERR_UNINITIALIZED"},
        // Not in the table, though a newer header names them.
        {0x88760242u, "0x88760242"},
        {0x887602B9u, "0x887602b9"},
        {0x88760825u, "0x88760825"},
        {0x12345ABCu, "0x12345abc"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(ErrorNameText(static_cast<int32_t>(c.code)).c_str(), c.text);
    }
}

TEST(ErrorNames, TableHoldsEveryNamedCodeOnce)
{
    // 194 codes, each its own value and its own name.
    EXPECT_EQ(KnownErrorNameCount(), 194);
    std::set<std::string> names;
    for (uint32_t facility : {0x88760000u, 0x88780000u})
    {
        for (uint32_t code = 0; code < 0x1000; ++code)
        {
            const char* name = KnownErrorName(static_cast<int32_t>(facility + code));
            if (name != nullptr)
            {
                EXPECT_TRUE(names.insert(name).second) << name;
            }
        }
    }
    EXPECT_EQ(names.size() + 8, 194u);
}

} // namespace
