#pragma once

// The object names of the windows, controls and menu items that code and tests find each
// other by. The names are fixed; the constants say what each one is.
namespace objname
{

// Windows. The backup tool's two windows reuse the names Form1 and Form2 in their own
// program. "Form2" is also the delete dialog's caption; its object name is DeleteDialog.
inline constexpr char MainWindow[] = "Form1";
inline constexpr char RecordList[] = "Form2";
inline constexpr char AboutBox[] = "Form3";
inline constexpr char OptionWindow[] = "Form4";
inline constexpr char TitleWindow[] = "Form5";
inline constexpr char DeleteDialog[] = "DeleteDialog";
inline constexpr char GoToDialog[] = "GoToDialog";
inline constexpr char FullTextWindow[] = "FullTextSearch";
// The file dialog of レシピの取り込み, apart from the one Open and Save share.
inline constexpr char ImportDialog[] = "importDialog";
inline constexpr char BackupWindow[] = "Form1";
inline constexpr char RestoreWindow[] = "Form2";

// The main window's controls and menu items.
namespace editor
{
inline constexpr char DishName[] = "Text1";
inline constexpr char DishKind[] = "Combo1";
inline constexpr char Note1[] = "Text2";
inline constexpr char Note2[] = "Text3";
inline constexpr char Ingredients[] = "Text4";
inline constexpr char Method[] = "Text5";
inline constexpr char Nutrients[] = "Text6";
inline constexpr char Page[] = "lblPage";
inline constexpr char Created[] = "lblCreated";
inline constexpr char Updated[] = "lblModified";
inline constexpr char PreviousButton[] = "Command1";
inline constexpr char NextButton[] = "Command2";
inline constexpr char StoreButton[] = "Command3";
inline constexpr char DatePanel[] = "Panel1";
inline constexpr char TimePanel[] = "Panel2";
inline constexpr char PathPanel[] = "Panel3";
inline constexpr char Clock[] = "Timer1";

inline constexpr char FileMenu[] = "mnu1";
inline constexpr char NewFile[] = "sab100";
inline constexpr char Open[] = "sab6";
inline constexpr char Save[] = "sab3";
inline constexpr char SaveAs[] = "sab4";
inline constexpr char CloseFile[] = "sab7";
inline constexpr char Option[] = "mnu500";
inline constexpr char PrintSeparator[] = "senPrint";
inline constexpr char Print[] = "sabPrint";
inline constexpr char PrintPreview[] = "sabPrintPreview";
inline constexpr char ImportWeb[] = "mnuImportWeb";
inline constexpr char Exit[] = "sab5";
inline constexpr char EditMenu[] = "mnu2";
inline constexpr char Undo[] = "sab10";
inline constexpr char Cut[] = "sab11";
inline constexpr char Copy[] = "sab12";
inline constexpr char Paste[] = "sab13";
inline constexpr char Jump[] = "sab15";
inline constexpr char DataMenu[] = "mnu3";
inline constexpr char NewData[] = "sab20";
inline constexpr char Delete[] = "sab21";
inline constexpr char Search[] = "sab26";
inline constexpr char Next[] = "sab23";
inline constexpr char Previous[] = "sab25";
inline constexpr char FullTextSearch[] = "sab27";
inline constexpr char HelpMenu[] = "mnu4";
inline constexpr char Contents[] = "mokuzi";
inline constexpr char About[] = "sena";
} // namespace editor

// Controls of Qt's print preview window, named where the window is made.
namespace print
{
inline constexpr char PageNumber[] = "pageNumber";
inline constexpr char ZoomFactor[] = "zoomFactor";
inline constexpr char PageView[] = "pageView";
} // namespace print

} // namespace objname
