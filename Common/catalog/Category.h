// CCategory: one catalog category (keyword) as the category trees, pickers,
// searches and asset queries pass it around.
//
// It owns one category record and hands out its fields; a copy copies the
// fields into a record of its own, so changing a copy leaves the original as
// it was. The record's time stamp is never copied: a wrapper made from a
// record, from values or from another wrapper carries a cleared stamp. The
// sort position is the place a category list gives the category; the
// catalog does not store it.
//
// Threads: a value object, used by one thread at a time.
#pragma once

#include "Common/catalog/Records.h"

#include <memory>

class CCategory
{
public:
    CCategory() : record(std::make_unique<CDBCategoryRec>()) {}
    CCategory(const CString& name, INT64 parentID, INT64 categoryID, int attributes) : CCategory()
    {
        record->NAME = name;
        record->PRNT_ID = parentID;
        record->CAT_ID = categoryID;
        record->ATTRIBS = attributes;
    }
    explicit CCategory(const CDBCategoryRec& source) : CCategory() { Assign(source); }
    CCategory(const CCategory& other) : CCategory()
    {
        Assign(*other.record);
        sortPosition = other.sortPosition;
    }
    CCategory& operator=(const CCategory& other)
    {
        if (this != &other)
        {
            Assign(*other.record);
            sortPosition = other.sortPosition;
        }
        return *this;
    }
    virtual ~CCategory() = default;

    CString GetName() const { return record->NAME; }
    INT64 GetID() const { return record->CAT_ID; }
    INT64 GetParentID() const { return record->PRNT_ID; }
    INT64 GetRootID() const { return record->CAT_ROOTID; }
    int GetAttributes() const { return record->ATTRIBS; }
    int GetSortPosition() const { return sortPosition; }
    CDBCategoryRec& GetRecord() { return *record; }
    const CDBCategoryRec& GetRecord() const { return *record; }

    void SetName(const CString& name) { record->NAME = name; }
    void SetID(INT64 id) { record->CAT_ID = id; }
    void SetParentID(INT64 id) { record->PRNT_ID = id; }
    void SetRootID(INT64 id) { record->CAT_ROOTID = id; }
    void SetAttributes(int attributes) { record->ATTRIBS = attributes; }
    void SetSortPosition(int position) { sortPosition = position; }

    // Takes the fields of a record (never its time stamp, which is cleared).
    void Assign(const CDBCategoryRec& source)
    {
        record->CAT_ID = source.CAT_ID;
        record->CAT_ROOTID = source.CAT_ROOTID;
        record->PRNT_ID = source.PRNT_ID;
        record->NAME = source.NAME;
        record->ATTRIBS = source.ATTRIBS;
        record->TS = CDBTimestamp{};
    }

private:
    std::unique_ptr<CDBCategoryRec> record;
    int sortPosition = 0;
};
