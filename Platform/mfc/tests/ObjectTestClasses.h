// Small classes with run-time class information, shared by the tests.
#pragma once

#include "Platform/mfc/File.h"
#include "Platform/mfc/Object.h"
#include "Platform/mfc/String.h"

class CTestShape : public CObject
{
    DECLARE_SERIAL(CTestShape)

public:
    CTestShape() = default;
    void Serialize(CArchive& ar) override;

    CString m_name;
    LONG m_x = 0;
    UINT m_loadedSchema = 0;
};

class CCircleShape : public CTestShape
{
    DECLARE_SERIAL(CCircleShape)

public:
    CCircleShape() = default;
    void Serialize(CArchive& ar) override;

    double m_radius = 0;
    CTestShape* m_link = nullptr; // not owned
};

class CPlainNote : public CObject
{
    DECLARE_DYNAMIC(CPlainNote)

public:
    CPlainNote() = default;
};
