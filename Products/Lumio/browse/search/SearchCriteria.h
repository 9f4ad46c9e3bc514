// The criteria of the advanced search: one condition on a metadata field
// each (CSearchProperty and its kinds), with the operators its kind offers,
// its operator and its one or two values. A criterion turns itself into one
// catalog query phrase (the values only as phrase values, which the catalog
// quotes), into its saved form (SavedSearch.h) and back, keeps a range in
// order, checks the numbers the user types (messages 1370, 1371) and
// formats its values for the criteria list.
//
//     CIntSearchProperty rating(data, ratingField, nullptr);
//     rating.SetOperator(QPO_AT_MOST);
//     rating.SetValueFromText(u"3", /*high=*/FALSE);
//     CDBQueryPhraseRec phrase;
//     rating.BuildQueryPhrase(phrase);   // (column, 7, "1" U+0004 "3")
//
// The column of a phrase is the field's query id printed with "%u" (its low
// 32 bits). User-interface thread (the messages); the rest is plain data.
#pragma once

#include "Common/catalog/QueryPhrase.h"
#include "Platform/mfc/DateTime.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/Types.h"
#include "Products/Lumio/browse/search/SavedSearch.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

class CDataManager;
class CWnd;
class MetadataField;

// The value kinds (the metadata field's data type selects the class).
enum SearchPropertyKind : int
{
    kKindInteger = 0,
    kKindReal = 2,
    kKindYesNo = 3,
    kKindDate = 4,
    kKindText = 5,
    kKindList = 8, // also 9 and 11 (several items), the field's own data type
    kKindRational = 10,
};

class CSearchProperty
{
public:
    // The field's tag of the rating; the tags shown with an extra word.
    static constexpr int kTagRating = 21;
    static constexpr int kTagWithUnitA = 8;   // its name with text 1344
    static constexpr int kTagWithUnitB = 158; // its name with text 1345
    // Texts.
    static constexpr UINT kTextOperatorBase = 1224; // + operator
    static constexpr UINT kTextDateUpTo = 1327;
    static constexpr UINT kTextDateFrom = 1328;
    static constexpr UINT kTextUnitA = 1344;
    static constexpr UINT kTextUnitB = 1345;
    static constexpr UINT kTextRatingRange = 1370;
    static constexpr UINT kTextNotANumber = 1371;
    static constexpr UINT kCaption = 1034;

    virtual ~CSearchProperty() = default;
    CSearchProperty(const CSearchProperty&) = delete;
    CSearchProperty& operator=(const CSearchProperty&) = delete;

    // Fills the phrase; false when the criterion gives none.
    virtual BOOL BuildQueryPhrase(CDBQueryPhraseRec& phrase) const = 0;
    // The saved form, or null when there is nothing to save.
    virtual std::unique_ptr<SavedSearchAdvBase> CreateSavedCriterion() const = 0;
    // Takes operator and values from a saved form of this kind's value
    // type; false (nothing changed) for another.
    virtual BOOL LoadSavedCriterion(const SavedSearchAdvBase& saved) = 0;
    // The range (operator 7) put in order.
    virtual void NormalizeRange() {}
    // The value texts the criteria list draws ("" for none).
    virtual CString GetFirstValueText() const { return CString(); }
    virtual CString GetSecondValueText() const { return CString(); }

    int GetKind() const { return kind; }
    const MetadataField* GetField() const { return field; }
    int GetTag() const;
    typQueryPhraseOper GetOperator() const { return oper; }
    // Only an operator the criterion offers is taken.
    bool SetOperator(typQueryPhraseOper value);
    const std::vector<typQueryPhraseOper>& GetOperators() const { return operators; }
    // The field's display name, with the unit words of tags 8 and 158.
    CString GetDisplayName() const;
    // The current operator's text (1224 + operator; a date's 4 and 6: 1327, 1328).
    CString GetOperatorText() const;
    CString GetOperatorText(typQueryPhraseOper value) const;
    // The phrase's column: "%u" of the query id's low 32 bits.
    CString GetColumn() const;

protected:
    CSearchProperty(CDataManager* data, const MetadataField* field, CWnd* parent, int kind,
                    std::vector<typQueryPhraseOper> operators);
    void ShowMessage(UINT textId) const;
    bool IsRating() const { return GetTag() == kTagRating; }

    std::vector<typQueryPhraseOper> operators;
    CDataManager* dataManager = nullptr;
    int kind = 0;
    typQueryPhraseOper oper = QPO_EQUALS;
    CWnd* parent = nullptr;
    const MetadataField* field = nullptr;
};

// Integers (data type 0); the rating's "less than" and "at most" never
// match the unrated 0 (below 1: the unrated alone).
class CIntSearchProperty final : public CSearchProperty
{
public:
    CIntSearchProperty(CDataManager* data, const MetadataField* field, CWnd* parent);
    BOOL BuildQueryPhrase(CDBQueryPhraseRec& phrase) const override;
    std::unique_ptr<SavedSearchAdvBase> CreateSavedCriterion() const override;
    BOOL LoadSavedCriterion(const SavedSearchAdvBase& saved) override;
    void NormalizeRange() override;
    CString GetFirstValueText() const override;
    CString GetSecondValueText() const override;
    // A typed number: an optional sign, digits and at most one "." (the
    // empty text is 0); its whole part is taken. Message 1371 for another
    // text or a number past the 32-bit range, 1370 for a rating outside
    // 0..5; a range end that would cross the other is refused silently.
    BOOL SetValueFromText(const CString& text, BOOL high);
    int low = 0, high = 0;
};

class CDoubleSearchProperty final : public CSearchProperty
{
public:
    CDoubleSearchProperty(CDataManager* data, const MetadataField* field, CWnd* parent);
    BOOL BuildQueryPhrase(CDBQueryPhraseRec& phrase) const override;
    std::unique_ptr<SavedSearchAdvBase> CreateSavedCriterion() const override;
    BOOL LoadSavedCriterion(const SavedSearchAdvBase& saved) override;
    void NormalizeRange() override;
    CString GetFirstValueText() const override;
    CString GetSecondValueText() const override;
    BOOL SetValueFromText(const CString& text, BOOL high);
    double low = 0.0, high = 0.0;
};

// Yes or no (one operator, equals); a new one and a loaded one say yes.
class CBooleanSearchProperty final : public CSearchProperty
{
public:
    CBooleanSearchProperty(CDataManager* data, const MetadataField* field, CWnd* parent);
    BOOL BuildQueryPhrase(CDBQueryPhraseRec& phrase) const override;
    std::unique_ptr<SavedSearchAdvBase> CreateSavedCriterion() const override;
    BOOL LoadSavedCriterion(const SavedSearchAdvBase& saved) override;
    BOOL value = TRUE;
};

class CDateSearchProperty final : public CSearchProperty
{
public:
    CDateSearchProperty(CDataManager* data, const MetadataField* field, CWnd* parent);
    BOOL BuildQueryPhrase(CDBQueryPhraseRec& phrase) const override;
    std::unique_ptr<SavedSearchAdvBase> CreateSavedCriterion() const override;
    BOOL LoadSavedCriterion(const SavedSearchAdvBase& saved) override;
    void NormalizeRange() override;
    CString GetFirstValueText() const override;
    CString GetSecondValueText() const override;
    // Today 00:00:00 and 23:59:59 when made (local time); an invalid one
    // shows "Invalid DateTime" and gives a zero time bound.
    COleDateTime low, high;
};

class CStringSearchProperty final : public CSearchProperty
{
public:
    CStringSearchProperty(CDataManager* data, const MetadataField* field, CWnd* parent);
    BOOL BuildQueryPhrase(CDBQueryPhraseRec& phrase) const override;
    std::unique_ptr<SavedSearchAdvBase> CreateSavedCriterion() const override;
    BOOL LoadSavedCriterion(const SavedSearchAdvBase& saved) override;
    CString GetFirstValueText() const override { return text; }
    CString text;
};

class CListSearchProperty final : public CSearchProperty
{
public:
    CListSearchProperty(CDataManager* data, const MetadataField* field, CWnd* parent);
    BOOL BuildQueryPhrase(CDBQueryPhraseRec& phrase) const override;
    std::unique_ptr<SavedSearchAdvBase> CreateSavedCriterion() const override;
    BOOL LoadSavedCriterion(const SavedSearchAdvBase& saved) override;
    std::list<DWORD> items; // lookup-list item ids, in order
    bool multi = false;     // data types 9 and 11
    INT64 lookupList = 0;
};

// Fractions; a denominator of 0 means the fraction is not set.
class CRationalSearchProperty final : public CSearchProperty
{
public:
    CRationalSearchProperty(CDataManager* data, const MetadataField* field, CWnd* parent);
    BOOL BuildQueryPhrase(CDBQueryPhraseRec& phrase) const override;
    std::unique_ptr<SavedSearchAdvBase> CreateSavedCriterion() const override;
    BOOL LoadSavedCriterion(const SavedSearchAdvBase& saved) override;
    void NormalizeRange() override;
    CString GetFirstValueText() const override;
    CString GetSecondValueText() const override;
    // Refuses a denominator of 0 (nothing changes).
    BOOL SetFraction(int numerator, int denominator, BOOL high);
    BOOL GetFraction(BOOL high, int& numerator, int& denominator) const;
    SavedSearchRational low, high;
};

// The criterion of the class the field's data type selects (0 integer, 2
// real, 3 yes/no, 4 date, 5 and 6 text, 8, 9 and 11 list, 10 rational);
// null for another data type.
std::unique_ptr<CSearchProperty> MakeSearchProperty(CDataManager* data, const MetadataField* field, CWnd* parent);

// The words of a text criterion: cut at blanks, ";" and ","; a token that
// begins with a double quote runs to the next one as one word (an
// unclosed quote leaves the token as it is; "" gives an empty word).
std::vector<std::u16string> SplitSearchWords(const std::u16string& text);
