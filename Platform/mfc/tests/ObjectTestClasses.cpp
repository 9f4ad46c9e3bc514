#include "ObjectTestClasses.h"

IMPLEMENT_SERIAL(CTestShape, CObject, 1)
IMPLEMENT_SERIAL(CCircleShape, CTestShape, 2)
IMPLEMENT_DYNAMIC(CPlainNote, CObject)

void CTestShape::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar << m_name << m_x;
    }
    else
    {
        m_loadedSchema = ar.GetObjectSchema();
        ar >> m_name >> m_x;
    }
}

void CCircleShape::Serialize(CArchive& ar)
{
    CTestShape::Serialize(ar);
    if (ar.IsStoring())
    {
        ar << m_radius << static_cast<const CObject*>(m_link);
    }
    else
    {
        CTestShape* link = nullptr;
        ar >> m_radius >> link;
        m_link = link;
    }
}
