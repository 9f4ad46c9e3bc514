// Typed field values, their flat form, the asset record and the row records.
#include "Common/catalog/AssetRec.h"
#include "Common/catalog/FieldValues.h"
#include "Common/catalog/Records.h"
#include "Common/catalog/TableBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace field_value_test {

namespace
{
// A map holding one value of every kind, each with something in it.
std::unique_ptr<CDBFieldValueRecMap> EveryKind()
{
    auto map = std::make_unique<CDBFieldValueRecMap>();
    for (int kind = FV_INTEGER; kind <= FV_MULTI_STRING; ++kind)
    {
        CDBFieldValueBase* v = CDBFieldValueBase::CreateOfKind(kind, 100 + kind);
        switch (kind)
        {
        case FV_INTEGER: static_cast<CDBFieldValueInteger*>(v)->SetValue(-7); break;
        case FV_ID: static_cast<CDBFieldValueID*>(v)->SetValue(1LL << 40); break;
        case FV_DOUBLE: static_cast<CDBFieldValueDouble*>(v)->SetValue(2.25); break;
        case FV_BOOLEAN: static_cast<CDBFieldValueBoolean*>(v)->SetValue(255); break;
        case FV_DATETIME: static_cast<CDBFieldValueDateTime*>(v)->SetValue(FILETIME{12345, 678}); break;
        case FV_STRING: static_cast<CDBFieldValueString*>(v)->SetValue(u"Zo\u00eb"); break;
        case FV_MEMO: static_cast<CDBFieldValueMemo*>(v)->SetValue(u"line\nline  "); break;
        case FV_BINARY_MEMO: {
            const BYTE bytes[] = {0, 1, 2, 255};
            static_cast<CDBFieldValueBinaryMemo*>(v)->SetData(bytes, 4);
            break;
        }
        case FV_SINGLE_LOOKUP: static_cast<CDBFieldValueSingleLookupList*>(v)->SetValue(42); break;
        case FV_RATIONAL:
            static_cast<CDBFieldValueRational*>(v)->SetNumerator(3);
            static_cast<CDBFieldValueRational*>(v)->SetDenominator(2);
            break;
        default: {
            CDBIDVector ids;
            ids.Add(5), ids.Add(9);
            static_cast<CDBFieldValueMultiListBase*>(v)->SetIDs(ids);
            break;
        }
        }
        if (kind % 3 == 0)
            v->ClearModified();
        v->SetStored(short(kind % 3));
        EXPECT_TRUE(map->Add(v->GetFieldID(), v));
    }
    return map;
}

std::vector<BYTE> Serialized(const CDBFieldValueRecMap& map)
{
    std::vector<BYTE> buffer(std::size_t(map.GetSerializedSize()));
    EXPECT_EQ(map.Serialize(buffer.data(), int(buffer.size())), 1);
    return buffer;
}
} // namespace

TEST(AFieldValue, hasTheDataSizeOfItsKind)
{
    struct Case
    {
        int kind;
        int size;
    };
    const Case cases[] = {{FV_BOOLEAN, 7},  {FV_INTEGER, 10}, {FV_STRING, 10}, {FV_ID, 14},
                          {FV_DOUBLE, 14},  {FV_DATETIME, 14}, {FV_RATIONAL, 14}, {FV_MULTI_LOOKUP, 10}};
    for (const Case& c : cases)
    {
        std::unique_ptr<CDBFieldValueBase> v(CDBFieldValueBase::CreateOfKind(c.kind, 1));
        EXPECT_EQ(v->GetDataSize(), c.size) << c.kind;
    }
    CDBFieldValueString text(1);
    text.SetValue(u"abc");
    EXPECT_EQ(text.GetDataSize(), 16);
    CDBFieldValueMultiLookupList list(1);
    CDBIDVector ids;
    ids.Add(1), ids.Add(2);
    list.SetIDs(ids);
    EXPECT_EQ(list.GetDataSize(), 26);
    EXPECT_EQ(CDBFieldValueBase::CreateOfKind(12, 1), nullptr);
}

TEST(AFieldValue, keepsTheRulesOfItsSetters)
{
    CDBFieldValueString string(1);
    CDBFieldValueMemo memo(2);
    string.SetValue(u"text  ");
    memo.SetValue(u"text  ");
    EXPECT_EQ(string.GetValue(), u"text");
    EXPECT_EQ(memo.GetValue(), u"text  ");
    string.SetValue(u"tab\t");
    EXPECT_EQ(string.GetValue(), u"tab\t");
    string.ClearModified();
    EXPECT_EQ(string.SetValue(nullptr), 1013);
    EXPECT_EQ(string.GetValue(), u"tab\t");
    EXPECT_FALSE(string.IsModified());

    CDBFieldValueRational fraction(3);
    EXPECT_EQ(fraction.GetValue(), 0.0);
    fraction.SetNumerator(3);
    EXPECT_EQ(fraction.SetDenominator(2), 1013);
    EXPECT_EQ(fraction.SetDenominator(0), 1030);
    EXPECT_EQ(fraction.GetDenominator(), 2);
    EXPECT_EQ(fraction.GetValue(), 1.5);

    CDBFieldValueBinaryMemo blob(4);
    EXPECT_EQ(blob.SetData(nullptr, 99), 1013);
    EXPECT_EQ(blob.GetLength(), 0u);
    EXPECT_FALSE(blob.IsModified());
}

TEST(AFieldValue, writesNothingIntoABufferOneByteShort)
{
    CDBFieldValueDouble v(1);
    v.SetValue(1.5);
    std::vector<BYTE> buffer(std::size_t(v.GetDataSize()), 0xAB);
    EXPECT_EQ(v.WriteData(buffer.data(), v.GetDataSize() - 1), 0);
    EXPECT_EQ(buffer, std::vector<BYTE>(buffer.size(), 0xAB));
    EXPECT_EQ(v.WriteData(buffer.data(), v.GetDataSize()), 1);
}

TEST(AFieldValueMap, roundTripsEveryKindWithItsFlagsInOrder)
{
    auto source = EveryKind();
    const std::vector<BYTE> flat = Serialized(*source);
    CDBFieldValueRecMap copy;
    ASSERT_EQ(copy.Deserialize(flat.data(), int(flat.size())), 1);
    ASSERT_EQ(copy.GetCount(), source->GetCount());
    for (unsigned i = 1; i <= source->GetCount(); ++i)
    {
        CDBFieldValueBase* a = source->GetAt(i);
        CDBFieldValueBase* b = copy.GetAt(i);
        EXPECT_EQ(a->GetFieldType(), b->GetFieldType());
        EXPECT_EQ(a->GetFieldID(), b->GetFieldID());
        EXPECT_EQ(a->GetStored(), b->GetStored());
        // A binary memo read from the flat form is always marked modified.
        EXPECT_EQ(b->IsModified(), a->GetFieldType() == FV_BINARY_MEMO ? 1 : a->IsModified()) << a->GetFieldType();
        std::vector<BYTE> x(std::size_t(a->GetDataSize())), y(std::size_t(b->GetDataSize()));
        a->WriteData(x.data(), int(x.size()));
        b->WriteData(y.data(), int(y.size()));
        if (a->GetFieldType() != FV_BINARY_MEMO)
            EXPECT_EQ(x, y) << a->GetFieldType();
        else
            EXPECT_TRUE(std::equal(x.begin() + 6, x.end(), y.begin() + 6));
    }
    EXPECT_EQ(Serialized(copy).size(), flat.size());
}

TEST(AFieldValueMap, refusesTruncatedUnknownAndRepeatedItems)
{
    auto source = EveryKind();
    const std::vector<BYTE> flat = Serialized(*source);
    CDBFieldValueRecMap target;
    for (int n = 1; n <= 16; ++n)
        EXPECT_EQ(target.Deserialize(flat.data(), n), 0) << n;
    for (std::size_t cut = 17; cut < flat.size(); cut += 7)
        EXPECT_EQ(target.Deserialize(flat.data(), int(cut)), 0) << cut;
    std::vector<BYTE> unknown = flat;
    unknown[0] = 12;
    EXPECT_EQ(target.Deserialize(unknown.data(), int(unknown.size())), 0);

    CDBFieldValueRecMap one;
    auto* v = new CDBFieldValueInteger(7);
    v->SetValue(1);
    one.Add(7, v);
    std::vector<BYTE> twice = Serialized(one);
    twice.insert(twice.end(), twice.begin(), twice.end());
    EXPECT_EQ(target.Deserialize(twice.data(), int(twice.size())), 0);
    ASSERT_EQ(target.GetCount(), 1u);
    EXPECT_EQ(static_cast<CDBFieldValueInteger*>(target.Find(7))->GetValue(), 1);

    CDBFieldValueRecMap empty;
    EXPECT_EQ(empty.GetSerializedSize(), 0);
    EXPECT_EQ(empty.Serialize(nullptr, 0), 1);
    EXPECT_EQ(target.Deserialize(nullptr, 0), 1);
    EXPECT_EQ(target.GetCount(), 0u);
    auto* dup = new CDBFieldValueInteger(9);
    ASSERT_TRUE(empty.Add(9, dup));
    CDBFieldValueInteger other(9);
    EXPECT_FALSE(empty.Add(9, &other));
    EXPECT_EQ(empty.GetCount(), 1u);
}

TEST(AnAssetRecord, startsWithTheDefaultsOfItsMembers)
{
    CDBAssetRec rec;
    EXPECT_EQ(rec.SORT_ORDER, -1);
    EXPECT_EQ(rec.TAGGED, 255);
    EXPECT_EQ(rec.ISTHMBROT, 255);
    EXPECT_EQ(rec.ASSET_ID, 0);
    EXPECT_EQ(rec.SIZE, 0.0);
    EXPECT_EQ(rec.fieldValues, nullptr);
    EXPECT_TRUE(rec.FTMODIFIED.IsNull());
    EXPECT_EQ(rec.loadedMask[0] | rec.loadedMask[1] | rec.writeMask[0] | rec.writeMask[1], 0u);
}

TEST(RowRecords, startWithTheDefaultsOfTheirMembers)
{
    CDBFieldSetFieldRec field;
    EXPECT_EQ(field.IS_INDEXED, 255);
    EXPECT_EQ(field.IS_FULLTXT, 255);
    field.FLD_SET_ID = 5;
    field.DISP_NAME = u"Name";
    const CDBFieldSetFieldRec copy(field);
    EXPECT_EQ(copy.FLD_SET_ID, 5);
    EXPECT_EQ(copy.DISP_NAME, CString(u"Name"));
    CDBLookupListRec list;
    EXPECT_EQ(list.IS_KEY_HD, 255);
    EXPECT_EQ(list.IS_KEY_AT, 255);
    CDBTimestamp before;
    before.SetNow();
    CDBConfigRec config;
    EXPECT_EQ(config.BKUP_N_DYS, 120);
    EXPECT_EQ(config.BKUP_I_CNT, 0);
    EXPECT_GE(config.BKUP_N_DT, before);
    CDBSyncDeviceRec device;
    EXPECT_EQ(device.IS_PUSH, 255);
    CDBJoinSyncDeviceAssetRec join;
    EXPECT_EQ(join.IS_DELETED, 255);
    CDBDateInfoRec day;
    EXPECT_EQ(day.IsNew, 1u);
    CDBThumbnailRec thumb;
    const BYTE a[] = {1, 2, 3}, b[] = {9};
    thumb.SetData(a, 3);
    thumb.SetData(b, 1);
    EXPECT_EQ(thumb.GetLength(), 1u);
    EXPECT_EQ(thumb.GetData()[0], 9);
}

TEST(AFieldSetFieldMap, refusesASecondDisplayNameAndKeepsTheIDIndexUnchanged)
{
    CDBFieldSetFieldRecStrMap map;
    auto* first = new CDBFieldSetFieldRec;
    first->FLD_SET_ID = 1;
    first->DISP_NAME = u"Width";
    ASSERT_TRUE(map.Add(first->DISP_NAME, first));
    CDBFieldSetFieldRec second;
    second.FLD_SET_ID = 2;
    second.DISP_NAME = u"Width";
    EXPECT_FALSE(map.Add(second.DISP_NAME, &second));
    EXPECT_EQ(map.FindByID(2), nullptr);
    EXPECT_EQ(map.FindByID(1), first);
    EXPECT_EQ(map.Find(u"width"), nullptr) << "names compare with case";
}

TEST(ATimestamp, roundTripsItsTextToTheMillisecond)
{
    SYSTEMTIME st{2008, 2, 0, 29, 13, 5, 9, 250};
    CDBTimestamp t;
    t.FromSystemTime(st);
    CDBTimestamp back;
    back.FromText(Widen(t.ToText()).GetString());
    EXPECT_EQ(back, t);
    EXPECT_EQ(t.ToText(), "20080229 13:05:09.250");
    CDBDate day;
    day.FromText(u"20080229");
    SYSTEMTIME d{};
    day.ToSystemTime(d);
    EXPECT_EQ(d.wDay, 29);
    EXPECT_EQ(d.wHour, 0);
    CDBTimestamp small;
    small.value = 9999;
    EXPECT_TRUE(small.IsNull());
}

} // namespace field_value_test
