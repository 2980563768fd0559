#pragma once

// The command identifiers of the program: every menu item and tool of the main
// window, the context menus and the panel toolbars carries one of these or one
// of the framework's standard identifiers (wxID_SAVE, wxID_EXIT, wxID_ABOUT,
// wxID_CUT, wxID_COPY, wxID_PASTE, wxID_CLEAR, wxID_FIND, wxID_SELECTALL,
// wxID_REPLACE). The numbers are
// fixed: the item tables, the event tables and the sort and encoding ranges
// are computed from them. No window header here, so that the editing core may
// name a command.

enum MenuId : int {
    // Main commands.
    ID_Menu_SaveAll = 6000,
    ID_Menu_RescanFolder = 6001,
    ID_Menu_OpenFolder = 6002,
    ID_Menu_PlayFiles = 6003,
    ID_Menu_RescanFiles = 6004,
    ID_Menu_RowNumber = 6005,
    ID_Menu_RelNumber = 6006,
    ID_Menu_UnselectAll = 6007,
    ID_Menu_Undo = 6008,
    ID_Menu_Redo = 6009,
    ID_Menu_CutTag = 6010,
    ID_Menu_CopyTag = 6011,
    ID_Menu_PasteTag = 6012,
    ID_Menu_FoldersWindow = 6013,
    ID_Menu_ProcessorWindow = 6014,
    ID_Menu_FilesTable = 6015, // the "FilesTable" pane; no menu item

    // Processor pages.
    ID_Menu_TagWindow = 6016,
    ID_Menu_EditorWindow = 6017,
    ID_Menu_RenameWindow = 6018,
    ID_Menu_FillTagWindow = 6019,

    // The extra tag panes "Tag 2" to "Tag 4".
    ID_Menu_Tag2 = 6020,
    ID_Menu_Tag3 = 6021,
    ID_Menu_Tag4 = 6022,

    // The view tools of a tag page.
    ID_Menu_ViewCurrentTag = 6023,
    ID_Menu_ViewCommonTag = 6024,
    ID_Menu_ViewId3v1Tag = 6025,
    ID_Menu_ViewId3v2Tag = 6026,
    ID_Menu_ViewArt = 6027,
    ID_Menu_ViewLyrics = 6028,

    // Further commands.
    ID_Menu_Columns = 6029,
    ID_Menu_SyncTags = 6030,
    ID_Menu_TagModeGeneral = 6032,
    ID_Menu_TagModeId3v1 = 6033,
    ID_Menu_TagModeId3v2 = 6034,
    ID_Menu_FindNext = 6035,
    ID_Menu_FindPrevious = 6036,
    ID_Menu_ReplaceImmediately = 6037,
    ID_Menu_CaseUpper = 6038,
    ID_Menu_CaseLower = 6039,
    ID_Menu_CaseFirst = 6040,
    ID_Menu_CaseAllWords = 6041,
    ID_Menu_TrimStart = 6042,
    ID_Menu_TrimEnd = 6043,
    ID_Menu_SpacesToUnderscores = 6044,
    ID_Menu_UnderscoresToSpaces = 6045,
    ID_Menu_DeleteAllTags = 6046,
    ID_Menu_DeleteId3v1Tag = 6047,
    ID_Menu_DeleteId3v2Tag = 6048,
    ID_Menu_PatternsPrompt = 6049,
    ID_Menu_Help = 6050,
    ID_Menu_SyncV1ToV2 = 6053,
    ID_Menu_SyncV2ToV1 = 6054,
    ID_Menu_SyncMutual = 6055,
    ID_Menu_Apply = 6056,
    ID_Menu_AlbumFromWeb = 6057,
    ID_Menu_TagFromWeb = 6058,
    ID_Menu_GoUrl = 6059,
    ID_Menu_RowUp = 6060,
    ID_Menu_RowDown = 6061,
    ID_Menu_DeleteRows = 6062,

    // The file table's column-header menu.
    ID_Menu_Autosizing = 6063,
    ID_Menu_SizeByDefault = 6064,
    ID_Menu_CustomizeColumns = 6065,

    // Sorting: the direction, then one item per visible column.
    ID_Menu_SortAsc = 6067,
    ID_Menu_SortDesc = 6068,
    ID_Menu_ColMin = 6069,
    ID_Menu_ColMax = 6169,

    // Tools of the picture view of a tag page.
    ID_Menu_CoverAdd = 6170,
    ID_Menu_CoverAddOnline = 6171,
    ID_Menu_CoverRemoveAll = 6172,
    ID_Menu_CoverRemoveSelected = 6173,
    ID_Menu_CoverEditProperties = 6174,
    ID_Menu_CoverLink = 6175,
    ID_Menu_CoverSave = 6176,
    ID_Menu_CoverEmbed = 6177,

    // Picture commands for the selected files.
    ID_Menu_ArtAddAll = 6178,
    ID_Menu_ArtDeleteAll = 6179,
    ID_Menu_ArtLinkAll = 6180,
    ID_Menu_ArtSaveAll = 6181,
    ID_Menu_ArtEmbedAll = 6182,
    ID_Menu_ArtWebAll = 6183,

    // Tools of the lyrics view of a tag page.
    ID_Menu_LyricsWeb = 6184,
    ID_Menu_LyricsAdd = 6185,
    ID_Menu_LyricsSave = 6186,
    ID_Menu_LyricsRemoveAll = 6187,

    // Lyrics commands for the selected files.
    ID_Menu_LyricsWebAll = 6188,
    ID_Menu_LyricsAddAll = 6189,
    ID_Menu_LyricsSaveAll = 6190,
    ID_Menu_LyricsDeleteAll = 6191,

    // More tools of the lyrics view.
    ID_Menu_LyricsEdit = 6192,
    ID_Menu_LyricsUndo = 6193,
    ID_Menu_LyricsRedo = 6194,
    ID_Menu_LyricsAlignLeft = 6195,
    ID_Menu_LyricsAlignCenter = 6196,

    // Playlists.
    ID_Menu_Playlist = 6197,
    ID_Menu_PlaylistByDefault = 6198,

    // Encodings: the three most recent view encodings, the default one, the
    // view encodings (6202 + k for charset k) and the change encodings
    // (6275 + k).
    ID_Menu_Enc_Recent1 = 6199,
    ID_Menu_Enc_Recent2 = 6200,
    ID_Menu_Enc_Recent3 = 6201,
    ID_Menu_Enc_Default = 6202,
    ID_Menu_Enc_Min = 6203,
    ID_Menu_Enc_Max = 6275,
    ID_Menu_ChangeEnc_Min = 6276,
    ID_Menu_ChangeEnc_Max = 6348,
};
