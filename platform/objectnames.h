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
inline constexpr char PhoneViewWindow[] = "PhoneView";
// The file dialog of レシピの取り込み, apart from the one Open and Save share.
inline constexpr char ImportDialog[] = "importDialog";
inline constexpr char BackupWindow[] = "Form1";
inline constexpr char RestoreWindow[] = "Form2";
// Shared windows of the platform kit.
inline constexpr char FileDialog[] = "CommonDialog1";
inline constexpr char MessageBox[] = "MessageBox";
inline constexpr char PrintDialog[] = "PrintDialog";
inline constexpr char PrintPreview[] = "PrintPreview";
inline constexpr char HelpViewer[] = "HelpViewer";
// A window's native window carries the window's object name followed by this.
inline constexpr char NativeWindowSuffix[] = "Window";

// The main window's controls and menu items.
namespace editor
{
inline constexpr char Client[] = "client";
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
inline constexpr char StatusBar[] = "StatusBar1";
inline constexpr char DishNameLabel[] = "Label1";
inline constexpr char DishKindLabel[] = "Label2";
inline constexpr char IngredientsLabel[] = "Label3";
inline constexpr char MethodLabel[] = "Label4";
inline constexpr char NutrientsLabel[] = "Label5";
inline constexpr char Note1Label[] = "Label6";
inline constexpr char Note2Label[] = "Label7";
inline constexpr char CreatedLabel[] = "Label8";
inline constexpr char PageLabel[] = "Label9";
inline constexpr char UpdatedLabel[] = "Label10";
// The vertical rule between the recipe and the record panel.
inline constexpr char PanelRule[] = "Line1";

inline constexpr char FileMenu[] = "mnu1";
inline constexpr char NewFile[] = "sab100";
inline constexpr char Open[] = "sab6";
inline constexpr char OpenSeparator[] = "sen1";
inline constexpr char Save[] = "sab3";
inline constexpr char SaveAs[] = "sab4";
inline constexpr char CloseFile[] = "sab7";
inline constexpr char CloseSeparator[] = "san2";
inline constexpr char Option[] = "mnu500";
inline constexpr char PrintSeparator[] = "senPrint";
inline constexpr char Print[] = "sabPrint";
inline constexpr char PrintPreview[] = "sabPrintPreview";
inline constexpr char ImportWeb[] = "mnuImportWeb";
inline constexpr char PhoneView[] = "mnuPhoneView";
inline constexpr char ExitSeparator[] = "senx";
inline constexpr char Exit[] = "sab5";
inline constexpr char EditMenu[] = "mnu2";
inline constexpr char Undo[] = "sab10";
inline constexpr char UndoSeparator[] = "sen4";
inline constexpr char Cut[] = "sab11";
inline constexpr char Copy[] = "sab12";
inline constexpr char Paste[] = "sab13";
inline constexpr char JumpSeparator[] = "sen5";
inline constexpr char Jump[] = "sab15";
inline constexpr char DataMenu[] = "mnu3";
inline constexpr char NewData[] = "sab20";
inline constexpr char Delete[] = "sab21";
inline constexpr char SearchSeparator[] = "sen6";
inline constexpr char Search[] = "sab26";
inline constexpr char NextPreviousSeparator[] = "sen7";
inline constexpr char Next[] = "sab23";
inline constexpr char Previous[] = "sab25";
inline constexpr char FullTextSeparator[] = "sen8";
inline constexpr char FullTextSearch[] = "sab27";
inline constexpr char HelpMenu[] = "mnu4";
inline constexpr char Contents[] = "mokuzi";
inline constexpr char AboutSeparator[] = "san";
inline constexpr char About[] = "sena";
} // namespace editor

// The record list's controls (its window is RecordList).
namespace recordList
{
inline constexpr char NumberHeading[] = "Label1";
inline constexpr char NameHeading[] = "Label2";
inline constexpr char Lines[] = "List1";
inline constexpr char CloseButton[] = "Command1";
inline constexpr char JumpButton[] = "Command2";
} // namespace recordList

// The version window's controls (its window is AboutBox).
namespace aboutBox
{
inline constexpr char Icon[] = "Image1";
inline constexpr char ProgramName[] = "Label1";
inline constexpr char Version[] = "Label2";
// The stepped rule: the upper line, the step down, the lower line.
inline constexpr char UpperRule[] = "Line1";
inline constexpr char LowerRule[] = "Line2";
inline constexpr char RuleStep[] = "Line3";
inline constexpr char OkButton[] = "Command1";
} // namespace aboutBox

// The backup question's controls (its window is OptionWindow).
namespace optionWindow
{
inline constexpr char Question[] = "Label1";
inline constexpr char YesButton[] = "Command1";
inline constexpr char NoButton[] = "Command2";
} // namespace optionWindow

// The title window's parts (its window is TitleWindow); frame k's picture is named ImagePrefix
// followed by k.
namespace titleWindow
{
inline constexpr char FrameTimer[] = "Timer1";
inline constexpr char ImagePrefix[] = "Image";
} // namespace titleWindow

// The delete question's controls (its window is DeleteDialog).
namespace deleteDialog
{
inline constexpr char Question[] = "Label1";
inline constexpr char UpperRule[] = "Line1";
inline constexpr char Address[] = "lblAddress";
inline constexpr char LowerRule[] = "Line2";
inline constexpr char DeleteButton[] = "Command1";
inline constexpr char CancelButton[] = "Command2";
} // namespace deleteDialog

// The jump dialog's controls (its window is GoToDialog).
namespace goToDialog
{
inline constexpr char Prompt[] = "Label1";
inline constexpr char NumberLabel[] = "Label2";
inline constexpr char Number[] = "Text1";
inline constexpr char OkButton[] = "Command1";
inline constexpr char CancelButton[] = "Command2";
} // namespace goToDialog

// The full-text search window's controls (its window is FullTextWindow).
namespace fullText
{
inline constexpr char QueryLabel[] = "Label1";
inline constexpr char Query[] = "txtQuery";
inline constexpr char CloseButton[] = "cmdClose";
inline constexpr char Hits[] = "lstHits";
inline constexpr char Count[] = "lblCount";
} // namespace fullText

// The phone view window's controls (its window is PhoneViewWindow).
namespace phoneView
{
inline constexpr char Listening[] = "lblListening";
inline constexpr char AddressLabel[] = "lblAddress";
inline constexpr char Address[] = "txtAddress";
inline constexpr char QrCode[] = "imgQrCode";
inline constexpr char StopButton[] = "cmdStop";
} // namespace phoneView

// The help viewer's controls (its window is HelpViewer).
namespace help
{
inline constexpr char Browser[] = "HelpBrowser";
inline constexpr char Contents[] = "HelpContents";
inline constexpr char Back[] = "HelpBack";
inline constexpr char Forward[] = "HelpForward";
} // namespace help

// The backup tool's two windows (BackupWindow and RestoreWindow): the source and target boxes
// with their labels and 参照/設定 buttons carry the same names in both.
namespace backupTool
{
inline constexpr char SourceLabel[] = "Label1";
inline constexpr char Source[] = "Text1";
inline constexpr char SourceButton[] = "Command1";
inline constexpr char TargetLabel[] = "Label2";
inline constexpr char Target[] = "Text2";
inline constexpr char TargetButton[] = "Command2";
} // namespace backupTool

// The buttons of the backup tool's window that makes a backup (BackupWindow).
namespace backupWindow
{
inline constexpr char MakeButton[] = "Command3";
// Opens the restore window.
inline constexpr char RestoreButton[] = "Command4";
inline constexpr char QuitButton[] = "Command5";
} // namespace backupWindow

// The buttons of the backup tool's window that restores a backup (RestoreWindow).
namespace restoreWindow
{
inline constexpr char RestoreButton[] = "Command3";
inline constexpr char CancelButton[] = "Command4";
} // namespace restoreWindow

// Controls of Qt's print preview window, named where the window is made.
namespace print
{
inline constexpr char PageNumber[] = "pageNumber";
inline constexpr char ZoomFactor[] = "zoomFactor";
inline constexpr char PageView[] = "pageView";
// The print dialog's tab that chooses how recipes are laid out on the paper, and its choices.
inline constexpr char LayoutTab[] = "printLayoutTab";
inline constexpr char PageLayout[] = "printLayoutPages";
inline constexpr char CardLayout[] = "printLayoutCards";
} // namespace print

} // namespace objname
