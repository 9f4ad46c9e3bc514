// The frame every operation's profile reader follows (CBatchChannelMixerImpl
// and the others): the operation's element is flattened into the reader's
// own XT table, each setting is fetched by its dotted key (the key prefix,
// "VorSystems.Lumio.BatchProcess." and the element name, then a suffix such
// as "@Red"), converted by a typed read and handed to a setter of the
// settings object; a value that does not convert leaves its field and adds
// "invalid value : <key> = <text>" to the object's debug info. Reading never
// stops early and never raises.
//
// The next reader:
//
//     void CBatchSepiaImpl::Read(CBatchSepia* target, const xercesc_3_2::DOMNode* element)
//     {
//         if (!Begin(target, element, u"VorSystems.Lumio.BatchProcess.Sepia"))
//             return;
//         ReadBool(u"@Activated", target, &CBatchSepia::SetActivated);
//         End();
//     }
//
// A reader is made for one read and used by the one thread that loads the
// profile; the target is borrowed for the read.
#pragma once

#include "Products/Lumio/batch/profiles/XTable.h"
#include "Products/Lumio/batch/settings/BatchPlusOperation.h"

namespace xercesc_3_2
{
class DOMNode;
}

class CBatchSettingsReader : public CXTable
{
public:
    // The reader's source stem names its trace lines ("[BatchLCEImpl 32] ...").
    explicit CBatchSettingsReader(const WCHAR* sourceStem) : m_stem(sourceStem) {}

protected:
    // Keeps the target and the prefix and fills the table from the element
    // (emptied first); false, with nothing done, when either is missing.
    bool Begin(CBatchPlusOperation* target, const xercesc_3_2::DOMNode* element, const CString& keyPrefix);
    // The table emptied: a reader holds no values between reads.
    void End();

    template <class T, class S>
    void ReadInt(const WCHAR* suffix, T* target, void (S::*setter)(int))
    {
        int value = 0;
        if (TakeInt(suffix, value))
            (target->*setter)(value);
    }
    // The variable gets the value when there is one that converts.
    bool ReadIntInto(const WCHAR* suffix, int& variable) { return TakeInt(suffix, variable); }
    bool ReadDoubleInto(const WCHAR* suffix, double& variable) { return TakeDouble(suffix, variable); }
    bool ReadBoolInto(const WCHAR* suffix, int& variable) { return TakeBool(suffix, variable); }
    template <class T, class S>
    void ReadDouble(const WCHAR* suffix, T* target, void (S::*setter)(double))
    {
        double value = 0.0;
        if (TakeDouble(suffix, value))
            (target->*setter)(value);
    }
    // The setter gets 1 or 0.
    template <class T, class S>
    void ReadBool(const WCHAR* suffix, T* target, void (S::*setter)(int))
    {
        int value = 0;
        if (TakeBool(suffix, value))
            (target->*setter)(value);
    }
    // The setter takes the text; when it refuses it,
    // "unknown name : <key> = <text>" goes to the debug info.
    template <class T, class S>
    void ReadName(const WCHAR* suffix, T* target, bool (S::*setter)(const CString&))
    {
        CString key, text;
        if (TakeText(suffix, key, text) && !(target->*setter)(text))
            m_target->AddDebugInfo(u"unknown name : " + key + u" = " + text);
    }

    // The whole key and the value's text when the key is there, for a
    // reader's reads of its own.
    bool ReadText(const WCHAR* suffix, CString& key, CString& text) { return TakeText(suffix, key, text); }

    CString m_keyPrefix;
    CBatchPlusOperation* m_target = nullptr;

private:
    // The key's value cell, or none; the whole key.
    CXTData* Find(const WCHAR* suffix, CString& key);
    // The entry and the trace lines of a value that did not convert.
    void Refuse(const CString& key, const CXTData& value, const CXTException& failure, int line);
    bool TakeInt(const WCHAR* suffix, int& value);
    bool TakeDouble(const WCHAR* suffix, double& value);
    bool TakeBool(const WCHAR* suffix, int& value);
    bool TakeText(const WCHAR* suffix, CString& key, CString& text);

    CString m_stem;
};
