#!/usr/bin/env python3
# Writes taskpane-states.xml, the task pane's default states document
# (RCDATA 10519 of Controls.lrc), in the exact layout the program writes:
# UTF-16LE with a byte-order mark, lone carriage returns, nothing indented.
# Run it after changing the groups below: python3 taskpane-states.py
import os

FILE_TASKS = ("File and Folder Tasks", ["FILE_NEW_FOLDER", "EDIT_RENAME", "EDIT_COPYTOFOLDER",
                                        "EDIT_MOVETOFOLDER", "EDIT_DELETE"])
FOLDER_VIEW = ("View", ["VIEW_REFRESH", "VIEW_FILTERS", "VIEW_FULLSCREEN"])
OTHER_PLACES = ("Other Places", ["VIEW_FAVORITES", "VIEW_IMAGEBASKET", "VIEW_BURNBASKET"])
SHARE = ("Share & Print", ["FILE_EMAIL", "FILE_PRINT", "FILE_ONLINESERVICES"])
CREATE = ("Create", ["CREATE_SLIDESHOW", "CREATE_CONTACTSHEET", "CREATE_HTMLALBUM", "CREATE_PDF",
                     "CREATE_ARCHIVE"])
BATCH = ("Batch Tasks", ["TOOLS_BATCHCONVERT", "TOOLS_BATCHRESIZE", "TOOLS_BATCHRENAME"])
IMAGE = ("Picture Tasks", ["VIEW_IMAGE", "TOOLS_EDIT_IMAGE", "ROTATECW", "ROTATECCW",
                           "EDIT_ADDTOIMAGEBASKET", "ADD_TO_BURNBASKET"])
IMAGE_NOENCODE = ("Picture Tasks", ["VIEW_IMAGE", "EDIT_ADDTOIMAGEBASKET", "ADD_TO_BURNBASKET"])
IMAGES = ("Pictures Tasks", ["VIEW_IMAGES", "ROTATECW", "ROTATECCW", "EDIT_ADDTOIMAGEBASKET",
                             "ADD_TO_BURNBASKET"])
IMAGES_NOENCODE = ("Pictures Tasks", ["VIEW_IMAGES", "EDIT_ADDTOIMAGEBASKET", "ADD_TO_BURNBASKET"])
RATING = ("Rating", ["RATING_5", "RATING_4", "RATING_3", "RATING_2", "RATING_1", "RATING_0"])
SELECT = ("Selection", ["EDIT_SELECTALL", "EDIT_SELECTNONE", "EDIT_INVERTSELECTION"])
SHELF = ("Shelf Disc Tasks", ["FT_NEWSHELFDISC", "FT_UPDATESHELFDISC"])
ARCHIVE = ("Archive Tasks", ["EDIT_EXTRACTTOFOLDER"])
PRIVATE = ("Private Folder", ["FILE_RESTOREFROMPRIVATE", "VIEW_PRIVATEFOLDER"])
TO_PRIVATE = ("Private Folder", ["FILE_ADDTOPRIVATE", "VIEW_PRIVATEFOLDER"])
BASKET = ("Image Basket", ["EDIT_CLEAR_IMAGEBASKET", "EDIT_COPYTOFOLDER", "EDIT_MOVETOFOLDER"])
CATALOG = ("Catalog", ["DATABASE_CATALOGFILES", "BACKUP_DB", "OPTIMIZE_DB"])
CATEGORY = ("Category Tasks", ["CT_NEWCATEGORY", "CT_REMOVECATEGORY", "CAT_OPTIONS"])
CATEGORY_LOCKED = ("Category Tasks", ["CAT_OPTIONS"])
CATEGORY_SUB = ("Category Tasks", ["CT_NEWCATEGORY", "CAT_OPTIONS"])
MATCH = ("Matching", ["MATCHALL", "MATCHANY", "INCLUDESUBFOLDERS"])
CALENDAR = ("Calendar", ["CALENDAR_YEAR_VIEW", "CALENDAR_MONTH_VIEW", "CALENDAR_DAY_VIEW",
                         "CALENDAR_EVENTS_VIEW"])
CAL_MOVE = ("Go To", ["CAL_MOVETO_PREV_DATE", "CAL_MOVETO_NEXT_DATE"])
DESCRIBE = ("Properties", ["EDIT_DESCRIBE", "FILE_PROPERTIES"])
DESCRIBE_NOEDIT = ("Properties", ["FILE_PROPERTIES"])
SEARCH = ("Search", ["EDIT_SEARCH", "MATCHALL", "MATCHANY"])
ACQUIRE = ("Get Pictures", ["FILE_ACQUIREIMAGES", "FILE_ACQUIREIMAGESSCANNER", "GET_PHOTOS_MOBILE"])

STATES = [
    ("FolderPane_FolderSelected", [FILE_TASKS, FOLDER_VIEW, ACQUIRE, OTHER_PLACES]),
    ("FolderPane_ShelfDiscSelected", [SHELF, FOLDER_VIEW, OTHER_PLACES]),
    ("FolderPane_FavoriteSelected", [FOLDER_VIEW, OTHER_PLACES]),
    ("FolderPane_NoSelection", [ACQUIRE, OTHER_PLACES]),
    ("CategoryPane_Locked", [CATEGORY_LOCKED, MATCH]),
    ("CategoryPane_Locked_CanAddSubCats", [CATEGORY_SUB, MATCH]),
    ("CategoryPane_NormalCategory", [CATEGORY, MATCH, CATALOG]),
    ("CategoryPane_ImageWell", [CATALOG, MATCH]),
    ("CalendarPane_MonthExpandedView", [CALENDAR, CAL_MOVE]),
    ("CalendarPane_DayView", [CALENDAR, CAL_MOVE]),
    ("CalendarPane_MonthView", [CALENDAR, CAL_MOVE]),
    ("CalendarPane_YearView", [CALENDAR, CAL_MOVE]),
    ("CalendarPane_EventsView", [CALENDAR]),
    ("PropertyPane_NoSelection", [OTHER_PLACES]),
    ("PropertyPane_SingleImageSelected", [DESCRIBE, IMAGE, RATING]),
    ("PropertyPane_SingleImageSelected_NoEdit", [DESCRIBE_NOEDIT, IMAGE]),
    ("PropertyPane_SingleImageSelected_NoEdit_NonEncodable", [DESCRIBE_NOEDIT, IMAGE_NOENCODE]),
    ("PropertyPane_SingleImageSelected_NonEncodable", [DESCRIBE, IMAGE_NOENCODE, RATING]),
    ("PropertyPane_MultipleImagesSelected", [DESCRIBE, IMAGES, RATING]),
    ("PropertyPane_MultipleImagesSelected_NoEdit", [DESCRIBE_NOEDIT, IMAGES]),
    ("PropertyPane_MixedSelection", [DESCRIBE, SELECT]),
    ("PropertyPane_MixedSelection_NoEdit", [DESCRIBE_NOEDIT, SELECT]),
    ("ImageBasket_NoSelection", [BASKET, OTHER_PLACES]),
    ("ImageBasket_SingleImageSelected", [IMAGE, BASKET, SHARE]),
    ("ImageBasket_SingleImageSelected_NonEncodable", [IMAGE_NOENCODE, BASKET]),
    ("ImageBasket_SingleImageSelected_ShelfDisc", [IMAGE, BASKET]),
    ("ImageBasket_SingleImageSelected_ShelfDisc_NonEncodable", [IMAGE_NOENCODE, BASKET]),
    ("ImageBasket_SingleImageSelected_Archive", [IMAGE_NOENCODE, ARCHIVE, BASKET]),
    ("ImageBasket_SingleImageSelected_Private", [IMAGE, PRIVATE, BASKET]),
    ("ImageBasket_SingleImageSelected_Archive_NonEncodable", [IMAGE_NOENCODE, ARCHIVE, BASKET]),
    ("ImageBasket_MultipleImagesSelected", [IMAGES, BASKET, SHARE, CREATE]),
    ("ImageBasket_MultipleImagesSelected_NonEncodable", [IMAGES_NOENCODE, BASKET]),
    ("ImageBasket_MultipleImagesSelected_ShelfDisc", [IMAGES, BASKET]),
    ("ImageBasket_MultipleImagesSelected_Archive", [IMAGES_NOENCODE, ARCHIVE, BASKET]),
    ("ImageBasket_MultipleImagesSelected_Private", [IMAGES, PRIVATE, BASKET]),
    ("SearchPane", [SEARCH, OTHER_PLACES]),
    ("FileList_NoSelection", [FILE_TASKS, SELECT, FOLDER_VIEW, ACQUIRE]),
    ("FileList_SingleImageSelected", [IMAGE, FILE_TASKS, SHARE, TO_PRIVATE, RATING]),
    ("FileList_SingleImageSelected_NonEncodable", [IMAGE_NOENCODE, FILE_TASKS, SHARE]),
    ("FileList_SingleImageSelected_ShelfDisc", [IMAGE, SHELF, SHARE]),
    ("FileList_SingleImageSelected_ShelfDisc_NonEncodable", [IMAGE_NOENCODE, SHELF]),
    ("FileList_SingleImageSelected_Archive", [IMAGE_NOENCODE, ARCHIVE, SHARE]),
    ("FileList_SingleImageSelected_Private", [IMAGE, PRIVATE, SHARE]),
    ("FileList_SingleImageSelected_Archive_NonEncodable", [IMAGE_NOENCODE, ARCHIVE]),
    ("FileList_MultipleImagesSelected", [IMAGES, FILE_TASKS, SHARE, CREATE, BATCH, TO_PRIVATE]),
    ("FileList_MultipleImagesSelected_NonEncodable", [IMAGES_NOENCODE, FILE_TASKS, SHARE, CREATE]),
    ("FileList_MultipleImagesSelected_ShelfDisc", [IMAGES, SHELF, CREATE]),
    ("FileList_MultipleImagesSelected_Archive", [IMAGES_NOENCODE, ARCHIVE, CREATE]),
    ("FileList_MultipleImagesSelected_Private", [IMAGES, PRIVATE, CREATE]),
    ("FileList_FolderSelected", [FILE_TASKS, FOLDER_VIEW, OTHER_PLACES]),
    ("FileList_FolderSelected_ShelfDisc", [SHELF, FOLDER_VIEW]),
    ("FileList_FolderSelected_Archive", [ARCHIVE, FOLDER_VIEW]),
    ("FileList_FolderSelected_Private", [PRIVATE, FOLDER_VIEW]),
    ("FileList_MixedSelection", [FILE_TASKS, SELECT, SHARE]),
    ("FileList_MixedSelection_ShelfDisc", [SHELF, SELECT]),
    ("FileList_MixedSelection_Archive", [ARCHIVE, SELECT]),
    ("FileList_MixedSelection_Private", [PRIVATE, SELECT]),
    ("FileList_ArchivesSelected", [ARCHIVE, FILE_TASKS]),
]


def escaped(text):
    out = []
    for c in text:
        out.append({'"': "&quot;", "&": "&amp;", "'": "&apos;", "<": "&lt;", ">": "&gt;"}.get(c, c))
    return "".join(out)


def document():
    cr = "\r"
    parts = ["\ufeff<XMLTaskPane Version=\"1.0\">", cr]
    for name, groups in STATES:
        parts += ["<XMLTaskPaneState>", cr, "<XMLStateName>", escaped(name), "</XMLStateName>", cr]
        for caption, commands in groups:
            parts += ["<XMLTaskGroup>", cr, "<XMLTaskGroupName>", escaped(caption), "</XMLTaskGroupName>", cr,
                      "<Collapsed>FALSE</Collapsed>", cr, "<XMLTaskCommands>", cr]
            parts += ["<XMLTaskCommand>%s</XMLTaskCommand>" % escaped(c) for c in commands]
            parts += ["</XMLTaskCommands>", cr, "</XMLTaskGroup>"]
        parts.append("</XMLTaskPaneState>")
    parts.append("</XMLTaskPane>")
    return "".join(parts)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "taskpane-states.xml"), "wb") as f:
        f.write(document().encode("utf-16-le"))
