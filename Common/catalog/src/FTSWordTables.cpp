#include "Common/catalog/FTSWordTables.h"

void CDBFTSSearchWordTable::Columns(CDBFieldList& fields) const { fields.Add("FTSWORD", 'C', 40); }

void CDBFTSSearchWordTable::Tags(CDBTagList& tags) const
{
    tags.Add("FTSWORDTAG", "LEFT(FTSWORD, 40)", ".NOT. DELETED()");
}

void CDBJoinAssetFTSSearchWordTable::Columns(CDBFieldList& fields) const
{
    fields.Add("FTSWORD_ID", 'B', 8);
    fields.Add("ASSET_ID", 'B', 8);
    fields.Add("FLD_SET_ID", 'B', 8);
}

void CDBJoinAssetFTSSearchWordTable::Tags(CDBTagList& tags) const
{
    tags.Add("FTS_ID_TAG", "FTSWORD_ID", ".NOT. DELETED()");
    tags.Add("ASS_ID_TAG", "ASSET_ID", ".NOT. DELETED()");
    tags.Add("JASWFSFTAG", "STRZERO(ASSET_ID,17)+STRZERO(FTSWORD_ID,17)+STRZERO(FLD_SET_ID,17)", ".NOT. DELETED()");
}
