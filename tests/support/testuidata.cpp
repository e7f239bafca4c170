// Test support: the interface data a start reads after the download (see
// testuidata.h).  Every file comes from the writer of its format's own
// tests (string files, glyph records, model effects) or, for the form
// profile and the image sheet, is spelled out here from the format.
//
// Glyph pages hold a record for each of the first GLYPHS_PER_PAGE
// characters of their range (the rest of a large range has no glyph, which
// the font lays out as a space): solid bars whose width steps with the
// character, so neighbouring characters differ on screen.  The legible
// data's pages are real glyphs (testuiglyphs.h).
#include "support/testuidata.h"

#include <map>
#include <string>

#include "base/rtl/handle.h"
#include "qv/const/constfont.h"
#include "qv/const/constkey.h"
#include "qv/const/consttext.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictleditbox.h"
#include "tests/engine/gr/fnt/glyphwriter.h"
#include "tests/engine/text/stringfile.h"
#include "tests/qv/ui/codedrender.h"
#include "tests/support/testdevdata.h"
#include "tests/support/testmdlwriter.h"
#include "tests/support/testuiglyphs.h"
#include "tests/support/testuitexts.h"

namespace {

const unsigned GLYPHS_PER_PAGE = 96;
const unsigned SHEET_SIDE = 64;   // 4 x 4 cells of 16 x 16
const unsigned SHEET_CELL = 16;
const uint32_t DIALOG_BODY_COLOUR = 0x806040;
const unsigned LOGIN_LOGO_ART = 134737;
const unsigned MOTD_PANEL_ART = 192406;

// The forms of the frames a start creates: the root frame fills the screen
// ("SCREEN"); under it ("UiRoot") the Game frame fills the root and the
// title-bar buttons (29 x 29) sit in the top right corner, 4 apart.
const wchar_t FORMS[] =
    L"[SCREEN]\r\n"
    L"DefSize=1024,768\r\n"
    L"Root=0,0,1024,768,LRTB\r\n"
    L"[UiRoot]\r\n"
    L"DefSize=1024,768\r\n"
    L"Game=0,0,1024,768,LRTB\r\n"
    L"BtnMin=924,4,29,29,RT\r\n"
    L"BtnRestore=957,4,29,29,RT\r\n"
    L"BtnExit=990,4,29,29,RT\r\n"
    // The login screen: the dialog in the middle under the logo, the
    // message of the day on the left, the options button and the bottom
    // bar at the bottom; the sequence's dialogs in the middle.
    L"[ActFrLogin]\r\n"
    L"DefSize=1024,768\r\n"
    L"BottomBar=0,704,1024,64,LB\r\n"
    L"HideUi=8,732,140,28,LB\r\n"
    L"OptionsBtn=904,732,112,28,RB\r\n"
    L"Motd=16,160,320,440,LT\r\n"
    L"Login=362,170,300,400,T\r\n"
    L"RatingKorea=860,16,85,128,RT\r\n"
    L"RatingKoreaReason=690,16,167,128,RT\r\n"
    L"RatingKoreaTxt=690,150,320,40,RT\r\n"
    L"Eula=262,120,500,520\r\n"
    L"MatrixCard=312,170,400,420\r\n"
    L"Rename=312,220,400,320\r\n"
    L"ValidationError=312,220,400,320\r\n"
    L"ChooseAccount=312,220,400,320\r\n"
    L"[ActDlgLogin]\r\n"
    L"DefSize=300,400\r\n"
    L"Login=10,34,280,210,LT\r\n"
    L"TxtTerritory=10,250,110,22,LT\r\n"
    L"DrpTerritory=124,250,166,22,LT\r\n"
    L"BtnLogin=90,280,120,30,LT\r\n"
    L"BtnCreate=20,320,130,20,LT\r\n"
    L"BtnForgot=160,320,130,20,LT\r\n"
    L"BtnNetDiag=20,346,130,20,LT\r\n"
    L"UrlSupport=160,346,130,20,LT\r\n"
    L"[ActCtlLogin]\r\n"
    L"DefSize=280,210\r\n"
    L"TxtAccount=0,0,280,18,LT\r\n"
    L"EditAccount=0,20,280,26,LT\r\n"
    L"BtnRemember=0,50,280,20,LT\r\n"
    L"TxtPassword=0,74,280,18,LT\r\n"
    L"EditPassword=0,94,280,26,LT\r\n"
    L"TxtSecurityTitle=0,126,280,18,LT\r\n"
    L"TxtSecurityDesc=0,146,280,30,LT\r\n"
    L"EditSecurity=0,180,280,26,LT\r\n"
    L"[Motd]\r\n"
    L"DefSize=320,440\r\n"
    L"Announce=0,0,288,24,LT\r\n"
    L"List=0,28,288,380,LT\r\n"
    // The re-authentication dialog: the title over the credentials, the
    // two buttons below them.
    L"[ActDlgAuth]\r\n"
    L"DefSize=320,300\r\n"
    L"TxtTitle=10,8,300,24,LRT\r\n"
    L"CtlLogin=20,40,280,210,LT\r\n"
    L"BtnLogin=40,260,115,30,LT\r\n"
    L"BtnCancel=165,260,115,30,LT\r\n";

// The forms of the login sequence's dialogs: the agreement (its text over
// the two buttons) and the change of e-mail address (labels left of their
// fields, the buttons below).
const wchar_t ACCOUNT_DIALOG_FORMS[] =
    L"[ActDlgEula]\r\n"
    L"DefSize=520,420\r\n"
    L"TxtTitle=10,10,500,24,LRT\r\n"
    L"TxtEula=10,40,500,320,LRTB\r\n"
    L"BtnAccept=270,372,115,32,RB\r\n"
    L"BtnDecline=395,372,115,32,RB\r\n"
    L"[ActCtlChangeEmail]\r\n"
    L"DefSize=500,200\r\n"
    L"TxtTitle=10,10,480,24,LRT\r\n"
    L"TxtEmail1=10,44,200,24,LT\r\n"
    L"EditEmail1=220,44,270,24,LRT\r\n"
    L"TxtEmail2=10,74,200,24,LT\r\n"
    L"EditEmail2=220,74,270,24,LRT\r\n"
    L"TxtPass=10,104,200,24,LT\r\n"
    L"EditPass=220,104,270,24,LRT\r\n"
    L"BtnSubmit=255,156,115,32,RB\r\n"
    L"BtnCancel=375,156,115,32,RB\r\n";

// The character select screen: the selector's card strip along the top
// with the title above the cards, the strip low enough to stay clear of
// the figure's head on the dais at 1024 x 768 (the figure stands at the
// same height of the screen at every size; its hair begins about 218 down
// at 768), the
// info panel on the left with the slot count and the sort box below its
// picture (which reaches 36 below the panel), the account offer on the
// right, the buttons along the bottom (each pair of the character and
// no-character buttons in one place), the status list left of Play with
// Edit Account beside Log Out: too near the bottom to open downwards, the
// list opens upwards over the stage, not over a button.
const wchar_t CHARACTER_FORMS[] =
    L"[UiCharSelect]\r\n"
    L"DefSize=1024,768\r\n"
    L"Selector=0,0,1024,190,LRT\r\n"
    L"Title=312,8,400,32,T\r\n"
    L"Info=16,350,300,180,LT\r\n"
    L"Purchase=764,350,244,256,RT\r\n"
    L"SlotCount=16,574,300,24,LT\r\n"
    L"Sort=16,604,220,60,LT\r\n"
    L"StatusOverride=252,694,150,26,B\r\n"
    L"Play=412,690,200,36,B\r\n"
    L"PlayNoChar=412,690,200,36,B\r\n"
    L"CharCreate=622,694,130,30,B\r\n"
    L"CharCreateNoChar=622,694,130,30,B\r\n"
    L"CharDelete=762,694,120,30,B\r\n"
    L"CharRename=892,694,120,30,RB\r\n"
    L"EditAcct=156,732,130,28,LB\r\n"
    L"Logout=8,732,140,28,LB\r\n";

// Character creation: one form per creation state over the whole screen
// (the state bar and title at the top, the page in the middle, the
// navigation buttons at the bottom corners; the preview doll on the right
// from the appearance state on), and the forms of its own pages.
const wchar_t CHAR_CREATE_FORMS[] =
    // The play-style page before them: the title at the top, Back and
    // Next at the bottom corners, the cards' restriction notes above them
    // (the cards' carousel fills the page).
    L"[CharCreate-PvpPvm]\r\n"
    L"DefSize=1024,768\r\n"
    L"Title=312,8,400,32,T\r\n"
    L"TxtPvmRestrict=312,620,400,40,B\r\n"
    L"TxtPvpRestrict=312,664,400,40,B\r\n"
    L"Back=16,712,140,36,LB\r\n"
    L"Next=868,712,140,36,RB\r\n"
    L"[CharCreate-StateChapterSelection]\r\n"
    L"DefSize=1024,768\r\n"
    L"State=212,8,600,40,T\r\n"
    L"StateTitle=312,56,400,32,T\r\n"
    L"Chapter=112,120,800,480,LRTB\r\n"
    L"StateCancel=16,712,140,36,LB\r\n"
    L"StateNext=868,712,140,36,RB\r\n"
    L"[CharCreate-StateProfession]\r\n"
    L"DefSize=1024,768\r\n"
    L"State=212,8,600,40,T\r\n"
    L"StateTitle=312,56,400,32,T\r\n"
    L"Profession=62,120,900,520,LRTB\r\n"
    L"StatePrev=16,712,140,36,LB\r\n"
    L"StateNext=868,712,140,36,RB\r\n"
    L"[CharCreate-StateSex]\r\n"
    L"DefSize=1024,768\r\n"
    L"State=212,8,600,40,T\r\n"
    L"StateTitle=312,56,400,32,T\r\n"
    L"Sex=212,120,600,480,TB\r\n"
    L"StatePrev=16,712,140,36,LB\r\n"
    L"StateNext=868,712,140,36,RB\r\n"
    L"[CharCreate-StateAppearance]\r\n"
    L"DefSize=1024,768\r\n"
    L"State=212,8,600,40,T\r\n"
    L"StateTitle=312,56,400,32,T\r\n"
    L"Appearance=16,120,660,560,LTB\r\n"
    L"Doll=688,120,320,560,RTB\r\n"
    L"StatePrev=16,712,140,36,LB\r\n"
    L"StateNext=868,712,140,36,RB\r\n"
    L"[CharCreate-StateBody]\r\n"
    L"DefSize=1024,768\r\n"
    L"State=212,8,600,40,T\r\n"
    L"StateTitle=312,56,400,32,T\r\n"
    L"BodyScale=16,120,400,560,LTB\r\n"
    L"ItemColor=432,120,240,560,TB\r\n"
    L"Doll=688,120,320,560,RTB\r\n"
    L"StatePrev=16,712,140,36,LB\r\n"
    L"StateNext=868,712,140,36,RB\r\n"
    L"[CharCreate-StateName]\r\n"
    L"DefSize=1024,768\r\n"
    L"State=212,8,600,40,T\r\n"
    L"StateTitle=312,56,400,32,T\r\n"
    L"CameraHelp=16,120,160,180,LT\r\n"
    L"Name=312,500,400,180,B\r\n"
    L"Doll=624,120,384,360,RT\r\n"
    L"StatePrev=16,712,140,36,LB\r\n"
    L"StateCreate=868,712,140,36,RB\r\n"
    L"[CharCreate-CameraHelp]\r\n"
    L"DefSize=160,180\r\n"
    L"TxtHelp=0,0,160,40,LRT\r\n"
    L"ImgHelp=48,48,64,128,T\r\n"
    L"[CharCreate-Profession]\r\n"
    L"DefSize=900,520\r\n"
    L"Name=300,8,300,28,T\r\n"
    L"[CharCreate-Chapter]\r\n"
    L"DefSize=800,480\r\n"
    L"Advertisement=200,380,400,90,B\r\n"
    // An appearance picker: the label along its top (the heads and the
    // background are placed by the picker).
    // The preview doll: its download strip along the bottom.
    L"[CharCreate-Doll]\r\n"
    L"DefSize=320,560\r\n"
    L"Download=8,528,304,24,LRB\r\n"
    L"[CharCreate-AppearancePick]\r\n"
    L"DefSize=308,319\r\n"
    L"Label=8,2,292,22,LRT\r\n";

// The game view: the heads-up elements by their frame names (the skill bar
// at the bottom in the middle with the health and energy bars just above it, the clock at the top right, the district
// picker at the top left, the chat at the bottom left, the compass below
// the clock, the target frame at the top in the middle), and the forms of
// its windowed and full-screen modes and of its dialog windows.
const wchar_t GAME_VIEW_FORMS[] =
    L"[GmView]\r\n"
    L"DefSize=1024,768\r\n"
    L"SkillBar=282,700,460,58,B\r\n"
    L"StatHealth=282,682,226,14,B\r\n"
    L"StatEnergy=516,682,226,14,B\r\n"
    L"LevelProgress=362,56,300,24,T\r\n"
    L"SkillWarmup=412,560,200,20,B\r\n"
    L"SkillUpkeep=762,640,200,40,RB\r\n"
    L"SkillMonitor=12,300,240,200,LB\r\n"
    L"DamageMonitor=772,300,240,200,RB\r\n"
    L"NotifyText=262,200,500,60,T\r\n"
    L"StClock=944,12,64,64,RT\r\n"
    L"District=12,12,220,24,LT\r\n"
    L"Chat=12,520,420,170,LB\r\n"
    L"Compass=864,90,148,148,RT\r\n"
    L"Target=362,12,300,40,T\r\n"
    L"Effects=282,640,460,40,B\r\n"
    L"StartMenuBar=12,732,80,28,LB\r\n"
    L"DnStat=12,44,220,20,LT\r\n"
    L"WeaponBar=762,690,200,50,RB\r\n"
    L"Bundle=462,600,100,32,B\r\n"
    L"Blurb=312,120,400,200,T\r\n"
    L"[GmView-Windowed]\r\n"
    L"DefSize=1024,768\r\n"
    L"SkillBar=282,700,460,58,B\r\n"
    L"StatHealth=282,682,226,14,B\r\n"
    L"StatEnergy=516,682,226,14,B\r\n"
    L"LevelProgress=362,56,300,24,T\r\n"
    L"SkillWarmup=412,560,200,20,B\r\n"
    L"SkillUpkeep=762,640,200,40,RB\r\n"
    L"SkillMonitor=12,300,240,200,LB\r\n"
    L"DamageMonitor=772,300,240,200,RB\r\n"
    L"NotifyText=262,200,500,60,T\r\n"
    L"[GmView-FullScreen]\r\n"
    L"DefSize=1024,768\r\n"
    L"SkillBar=282,700,460,58,B\r\n"
    L"StatHealth=282,682,226,14,B\r\n"
    L"StatEnergy=516,682,226,14,B\r\n"
    L"LevelProgress=362,56,300,24,T\r\n"
    L"SkillWarmup=412,560,200,20,B\r\n"
    L"SkillUpkeep=762,640,200,40,RB\r\n"
    L"SkillMonitor=12,300,240,200,LB\r\n"
    L"DamageMonitor=772,300,240,200,RB\r\n"
    L"NotifyText=262,200,500,60,T\r\n"
    L"[GmView-Dialog]\r\n"
    L"DefSize=1024,768\r\n"
    L"Dialog=312,184,400,400\r\n";

// The account wizards over the whole Game frame: the bottom bar and the
// navigation buttons at the bottom corners, the title at the top, the page
// in the middle; the pages' own forms place their labels left of their
// fields, each field's mark right of it and its error text below it.
const wchar_t ACCOUNT_WIZARD_FORMS[] =
    L"[ActCreate-Base]\r\n"
    L"DefSize=1024,768\r\n"
    L"BottomBar=0,704,1024,64,LB\r\n"
    L"TopBarText=312,16,400,32,T\r\n"
    L"Login=262,110,500,440\r\n"
    L"Email=232,90,560,560\r\n"
    L"BtnCancel=24,724,120,32,LB\r\n"
    L"BtnPrev=24,724,120,32,LB\r\n"
    L"BtnNext=880,724,120,32,RB\r\n"
    L"BtnCreate=880,724,120,32,RB\r\n"
    L"[ActCreate-CreateLogin]\r\n"
    L"DefSize=480,420\r\n"
    L"ImgBanner=0,0,480,64,LRT\r\n"
    L"Header=10,80,460,30,LRT\r\n"
    L"BorderCreate=10,130,460,200,LRT\r\n"
    L"BtnCreate=140,350,200,32,T\r\n"
    L"[ActCrEmail]\r\n"
    L"DefSize=540,540\r\n"
    L"EmailPolicyText=10,10,520,24,LRT\r\n"
    L"EmailExplain=10,36,520,40,LRT\r\n"
    L"Border=0,84,540,440,LRT\r\n"
    L"EmailText=20,100,180,24,LT\r\n"
    L"EmailEdit=210,100,260,26,LT\r\n"
    L"ErrorEmailImg=480,97,32,32,LT\r\n"
    L"ErrorEmail=210,130,300,20,LT\r\n"
    L"EmailVerifyText=20,200,180,24,LT\r\n"
    L"EmailVerifyEdit=210,200,260,26,LT\r\n"
    L"ErrorEmailVerifyImg=480,197,32,32,LT\r\n"
    L"ErrorEmailVerify=210,230,300,20,LT\r\n"
    L"PasswordText=20,300,180,24,LT\r\n"
    L"PasswordEdit=210,300,260,26,LT\r\n"
    L"ErrorPasswordImg=480,297,32,32,LT\r\n"
    L"ErrorPassword=210,330,300,20,LT\r\n"
    L"PasswordVerifyText=20,400,180,24,LT\r\n"
    L"PasswordVerifyEdit=210,400,260,26,LT\r\n"
    L"ErrorPasswordVerifyImg=480,397,32,32,LT\r\n"
    L"ErrorPasswordVerify=210,430,300,20,LT\r\n"
    L"[ActEdit-Base]\r\n"
    L"DefSize=1024,768\r\n"
    L"BottomBar=0,704,1024,64,LB\r\n"
    L"TopBarText=312,16,400,32,T\r\n"
    L"BtnChange=880,724,120,32,RB\r\n"
    L"BtnNext=880,724,120,32,RB\r\n"
    L"BtnReset=880,724,120,32,RB\r\n"
    L"AccountEditWeb=262,120,500,400\r\n"
    L"Email=262,120,500,400\r\n"
    L"Password=262,120,500,400\r\n"
    L"PasswordReset=262,120,500,400\r\n"
    L"Address=232,90,560,560\r\n"
    L"Content=212,80,600,600\r\n"
    L"[ActEdit-TypeDefault]\r\n"
    L"DefSize=1024,768\r\n"
    L"TypeExplainText=262,110,500,100\r\n"
    L"TypeAccountNameBtn=362,240,300,32\r\n"
    L"TypePasswordBtn=362,290,300,32\r\n"
    L"TypeAddressBtn=362,340,300,32\r\n"
    L"LumoraExplain=262,400,500,60\r\n"
    L"[ActEdit-TypeVantri]\r\n"
    L"DefSize=1024,768\r\n"
    L"TypeExplainText=262,110,500,100\r\n"
    L"TypePasswordBtn=362,290,300,32\r\n"
    L"TypeAddressBtn=362,340,300,32\r\n"
    L"LumoraExplain=262,400,500,60\r\n"
    L"[ActEdit-TypeLumora]\r\n"
    L"DefSize=1024,768\r\n"
    L"TypeExplainText=262,110,500,100\r\n"
    L"TypePasswordBtn=362,290,300,32\r\n"
    L"TypeAddressBtn=362,340,300,32\r\n"
    L"LumoraExplain=262,400,500,60\r\n"
    L"[ActCrAddress]\r\n"
    L"DefSize=540,540\r\n"
    L"AddressExplainText=10,10,520,40,LRT\r\n"
    L"Border=0,56,540,470,LRT\r\n"
    L"NameFirstText=20,70,180,24,LT\r\n"
    L"NameFirstEdit=210,70,260,26,LT\r\n"
    L"NameLastText=20,110,180,24,LT\r\n"
    L"NameLastEdit=210,110,260,26,LT\r\n"
    L"Address1Text=20,150,180,24,LT\r\n"
    L"Address1Edit=210,150,260,26,LT\r\n"
    L"Address2Text=20,190,180,24,LT\r\n"
    L"Address2Edit=210,190,260,26,LT\r\n"
    L"CityText=20,230,180,24,LT\r\n"
    L"CityEdit=210,230,260,26,LT\r\n"
    L"PostalText=20,270,180,24,LT\r\n"
    L"PostalEdit=210,270,260,26,LT\r\n"
    L"CountryText=20,310,180,24,LT\r\n"
    L"CountryDroplist=210,310,260,26,LT\r\n"
    L"ErrorAddress=20,370,400,24,LT\r\n"
    L"ErrorAddressImg=480,366,32,32,LT\r\n"
    L"[ActEdContent]\r\n"
    L"DefSize=580,580\r\n"
    L"TextMajor=10,10,560,24,LRT\r\n"
    L"ListMajor=10,40,560,200,LRT\r\n"
    L"TextMinor=10,250,560,24,LRT\r\n"
    L"ListMinor=10,280,560,220,LRT\r\n"
    L"TextStore=10,510,560,40,LRT\r\n"
    L"ChinaBilling=10,510,560,40,LRT\r\n";
// The gold editor: platinum edit, its spinner and icon, then the gold
// edit, its spinner and icon, in one row 24 high.
const wchar_t GOLD_FORMS[] =
    L"[GmGoldEdit]\r\n"
    L"DefSize=170,24\r\n"
    L"EditPlat=0,0,48,24,LT\r\n"
    L"SpinPlat=48,0,14,24,LT\r\n"
    L"IconPlat=62,0,24,24,LT\r\n"
    L"EditGold=88,0,42,24,LT\r\n"
    L"SpinGold=130,0,14,24,LT\r\n"
    L"IconGold=146,0,24,24,LT\r\n";

// The merchant window: the window's place in the game view, normal (at the
// right) and large (in the middle), the item entry as a list row (picture,
// name, highlight over the whole row) and as the detail panel (a larger
// picture and the description under the name), and the quantity edit
// (label, edit, spinner arrows in one row).
const wchar_t VENDOR_FORMS[] =
    L"[GmView-Vendor]\r\n"
    L"DefSize=1024,768\r\n"
    L"Vendor=604,120,400,480,RT\r\n"
    L"[GmView-Vendor-Big]\r\n"
    L"DefSize=1024,768\r\n"
    L"Vendor=212,64,600,620,T\r\n"
    L"[VnItem]\r\n"
    L"DefSize=280,40\r\n"
    L"ImgItem=4,4,32,32,LT\r\n"
    L"TxtName=44,4,232,32,LRT\r\n"
    L"Selection=0,0,280,40,LRTB\r\n"
    L"[VnItem-Detail]\r\n"
    L"DefSize=320,200\r\n"
    L"ImgItem=8,8,48,48,LT\r\n"
    L"TxtName=64,8,248,48,LRT\r\n"
    L"Selection=0,0,320,200,LRTB\r\n"
    L"TxtDesc=8,64,304,128,LRTB\r\n"
    L"[VnQuantity]\r\n"
    L"DefSize=200,28\r\n"
    L"TxtLabel=0,4,80,20,LT\r\n"
    L"Edit=84,2,92,24,LRT\r\n"
    L"Spinner=180,0,16,28,RT\r\n";

// The skill place dialog, for an owned skill and for one that is not (no
// "later" line): the title, the texts and the skill's card from the top,
// the eight slot icons in a bordered row with room above them for the new
// skill's icon, the buttons at the bottom right.
const wchar_t SKILL_PLACE_FORMS[] =
    L"[GmSkillPlace]\r\n"
    L"DefSize=420,400\r\n"
    L"TxtTitle=10,8,400,24,LRT\r\n"
    L"TxtLearned=10,36,400,20,LRT\r\n"
    L"SkillInfo=10,60,400,150,LRT\r\n"
    L"TxtNoRoom=10,218,400,20,LRT\r\n"
    L"IconBorder=10,294,400,56,LT\r\n"
    L"SkillIcon1=18,300,44,44,LT\r\n"
    L"SkillIcon2=67,300,44,44,LT\r\n"
    L"SkillIcon3=116,300,44,44,LT\r\n"
    L"SkillIcon4=165,300,44,44,LT\r\n"
    L"SkillIcon5=214,300,44,44,LT\r\n"
    L"SkillIcon6=263,300,44,44,LT\r\n"
    L"SkillIcon7=312,300,44,44,LT\r\n"
    L"SkillIcon8=361,300,44,44,LT\r\n"
    L"TxtLater=10,352,400,18,LRT\r\n"
    L"BtnEquip=190,370,110,26,RB\r\n"
    L"BtnCancel=304,370,110,26,RB\r\n"
    L"[GmSkillPlace-NotOwned]\r\n"
    L"DefSize=420,400\r\n"
    L"TxtTitle=10,8,400,24,LRT\r\n"
    L"TxtLearned=10,36,400,20,LRT\r\n"
    L"SkillInfo=10,60,400,150,LRT\r\n"
    L"TxtNoRoom=10,218,400,20,LRT\r\n"
    L"IconBorder=10,294,400,56,LT\r\n"
    L"SkillIcon1=18,300,44,44,LT\r\n"
    L"SkillIcon2=67,300,44,44,LT\r\n"
    L"SkillIcon3=116,300,44,44,LT\r\n"
    L"SkillIcon4=165,300,44,44,LT\r\n"
    L"SkillIcon5=214,300,44,44,LT\r\n"
    L"SkillIcon6=263,300,44,44,LT\r\n"
    L"SkillIcon7=312,300,44,44,LT\r\n"
    L"SkillIcon8=361,300,44,44,LT\r\n"
    L"BtnEquip=190,370,110,26,RB\r\n"
    L"BtnCancel=304,370,110,26,RB\r\n";

// Where the game view places the dye window, the stylist and the
// mercenary roster ("GmView-Dialog").
const wchar_t STYLE_WINDOW_PLACES[] =
    L"[GmView-Dialog]\r\n"
    L"DefSize=1024,768\r\n"
    L"Dye=312,84,400,600\r\n"
    L"HairStyle=62,34,900,700\r\n"
    L"MercenaryRoster=162,84,700,600\r\n";

// The mercenary roster's forms: its children (the slot row across the
// top, the preview below it at the left, the texts and the chatter spinner
// at the right, the buttons along the bottom).
const wchar_t MERCENARY_FORMS[] =
    L"[GmView-MercenaryRoster]\r\n"
    L"DefSize=700,560\r\n"
    L"RosterPicker=8,8,684,90,LRT\r\n"
    L"Preview=8,106,300,400,LT\r\n"
    L"InfoText=320,106,372,60,LRT\r\n"
    L"SpinnerChatter=320,176,32,28,LT\r\n"
    L"CostText=360,176,332,60,LRT\r\n"
    L"Random=320,250,160,28,LT\r\n"
    L"Apply=452,520,120,32,RB\r\n"
    L"Cancel=572,520,120,32,RB\r\n";

// The dye window's forms: its children (the four slots in a row, the
// preview below them, the warning line and the buttons at the bottom).
const wchar_t DYE_FORMS[] =
    L"[GmView-Dye]\r\n"
    L"DefSize=400,560\r\n"
    L"Dye1=40,12,64,64,LT\r\n"
    L"Dye2=124,12,64,64,LT\r\n"
    L"Dye3=208,12,64,64,LT\r\n"
    L"Dye4=292,12,64,64,LT\r\n"
    L"Preview=40,90,316,360,LRT\r\n"
    L"MixWarning=12,460,376,40,LRB\r\n"
    L"Apply=148,512,120,32,RB\r\n"
    L"Cancel=272,512,120,32,RB\r\n";

// The stylist's forms: its children (the preview at the left, the four
// option panels and their labels at the right, the height slider and the
// check boxes below them, the texts and the buttons along the bottom) and
// the row of tiles inside an option panel or the roster's slot picker.
const wchar_t HAIR_FORMS[] =
    L"[GmView-Hair]\r\n"
    L"DefSize=900,660\r\n"
    L"Preview=8,8,300,460,LT\r\n"
    L"StyleLabel=320,8,200,20,LT\r\n"
    L"HairStylePicker=320,30,572,90,LRT\r\n"
    L"ColorLabel=320,126,200,20,LT\r\n"
    L"HairColorPicker=320,148,572,90,LRT\r\n"
    L"FaceLabel=320,244,200,20,LT\r\n"
    L"FacePicker=320,266,572,90,LRT\r\n"
    L"SkinColorLabel=320,362,200,20,LT\r\n"
    L"SkinColorPicker=320,384,572,90,LRT\r\n"
    L"ScaleLabel=320,480,200,20,LT\r\n"
    L"SizeSlider=320,502,300,24,LT\r\n"
    L"CheckboxGender=640,502,120,24,LT\r\n"
    L"CheckboxHelm=770,502,120,24,LT\r\n"
    L"InfoText=8,540,600,40,LRB\r\n"
    L"CostText=8,584,600,30,LRB\r\n"
    L"Random=8,620,120,32,LB\r\n"
    L"Apply=648,620,120,32,RB\r\n"
    L"Cancel=772,620,120,32,RB\r\n"
    L"[GmView-StylistOptions]\r\n"
    L"DefSize=572,90\r\n"
    L"Icons=0,0,572,90,LRTB\r\n";

// The chat window's forms (its base form and the two input forms of its
// open states) and the party window's place on the game view.  The chat
// lays out top-down: the log, the state button beside the tab bar, the
// filter bar, the input line at the bottom.
const wchar_t CHAT_PARTY_FORMS[] =
    L"[GmChat]\r\n"
    L"DefSize=420,170\r\n"
    L"Log=0,0,420,86,LRTB\r\n"
    L"BtnStateSwitch=0,88,28,26,LB\r\n"
    L"Tabs=32,88,388,26,LRB\r\n"
    L"Filters=0,116,420,24,LRB\r\n"
    L"EditMessage=0,142,420,28,LRB\r\n"
    L"EditName=0,142,124,28,LB\r\n"
    L"[GmChat-MessageOnly]\r\n"
    L"DefSize=420,170\r\n"
    L"EditMessage=0,142,420,28,LRB\r\n"
    L"[GmChat-NameAndMessage]\r\n"
    L"DefSize=420,170\r\n"
    L"EditName=0,142,124,28,LB\r\n"
    L"EditMessage=128,142,292,28,LRB\r\n"
    L"[GmView-Party]\r\n"
    L"DefSize=1024,768\r\n"
    L"Party=12,80,240,220,LT\r\n"
    L"[PartyEntry]\r\n"
    L"DefSize=200,24\r\n"
    L"Selection=0,0,200,24,LRTB\r\n"
    L"NameProf=4,2,150,20,LRT\r\n"
    L"TxtCount=158,2,38,20,RT\r\n"
    L"[PartyEntry-NoCount]\r\n"
    L"DefSize=200,24\r\n"
    L"Selection=0,0,200,24,LRTB\r\n"
    L"NameProf=4,2,192,20,LRT\r\n";
// The game's collapsible group header: its open box and its name on one
// line (without the form a header measures no height).
const wchar_t GROUP_HEADER_FORM[] =
    L"[UiCtlGroupHeader]\r\n"
    L"DefSize=240,22\r\n"
    L"CheckOpen=2,3,16,16,LT\r\n"
    L"TxtName=22,1,216,20,LRT\r\n";
// The merchant's buy, sell and customize pages and the player inventory view: help
// text on top, the goods or the player's bag groups in a panel, the detail
// of the selection (picture, name, description, quantity edit and price)
// under it, the gold carried and the buttons at the bottom.  The sell
// page's detail keeps its place above the buttons and the player's bags
// give up the height a shorter page lacks (its price stays clear of
// Leave).
const wchar_t VENDOR_PAGE_FORMS[] =
    L"[VnBuy]\r\n"
    L"DefSize=372,410\r\n"
    L"TxtHelp=8,4,356,20,LRT\r\n"
    L"ListItems=8,28,356,150,LRT\r\n"
    L"Detail=8,182,356,150,LRT\r\n"
    L"TxtGold=8,342,64,24,LB\r\n"
    L"GoldInv=76,340,104,28,LB\r\n"
    L"BtnBuy=188,374,84,28,RB\r\n"
    L"BtnExit=280,374,84,28,RB\r\n"
    L"[VnBuy-Item]\r\n"
    L"DefSize=332,40\r\n"
    L"ImgItem=4,4,32,32,LT\r\n"
    L"TxtName=44,4,172,32,LRT\r\n"
    L"Gold=220,6,108,28,RT\r\n"
    L"Selection=0,0,332,40,LRTB\r\n"
    L"[VnBuy-Item-Detail]\r\n"
    L"DefSize=356,150\r\n"
    L"ImgItem=8,8,48,48,LT\r\n"
    L"TxtName=64,8,284,48,LRT\r\n"
    L"TxtDesc=8,60,340,48,LRT\r\n"
    L"QuantityEdit=8,114,200,28,LT\r\n"
    L"Gold=212,114,136,28,RT\r\n"
    L"Selection=0,0,356,150,LRTB\r\n"
    L"[VnSell]\r\n"
    L"DefSize=372,410\r\n"
    L"TxtHelp=8,4,356,20,LRT\r\n"
    L"PlayerInventory=8,28,356,220,LRTB\r\n"
    L"ItemDetail=8,252,356,118,LRB\r\n"
    L"BtnSell=188,374,84,28,RB\r\n"
    L"BtnExit=280,374,84,28,RB\r\n"
    L"[VnSell-Item]\r\n"
    L"DefSize=332,40\r\n"
    L"ImgItem=4,4,32,32,LT\r\n"
    L"TxtName=44,4,146,32,LRT\r\n"
    L"TxtQuantity=192,10,52,20,RT\r\n"
    L"Gold=248,6,80,28,RT\r\n"
    L"Selection=0,0,332,40,LRTB\r\n"
    L"[VnSell-Item-Detail]\r\n"
    L"DefSize=356,118\r\n"
    L"ImgItem=8,8,48,48,LT\r\n"
    L"TxtName=64,8,284,48,LRT\r\n"
    L"TxtDesc=8,60,340,20,LRT\r\n"
    L"QuantityEdit=8,86,200,28,LT\r\n"
    L"Gold=212,86,136,28,RT\r\n"
    L"Selection=0,0,356,118,LRTB\r\n"
    L"[VnLearnSkill]\r\n"
    L"DefSize=372,410\r\n"
    L"ListStock=8,4,356,300,LRTB\r\n"
    L"TxtCost=8,310,356,48,LRB\r\n"
    L"BtnAccept=188,374,84,28,RB\r\n"
    L"BtnCancel=280,374,84,28,RB\r\n"
    L"[VnTradeBuy]\r\n"
    L"DefSize=372,410\r\n"
    L"TxtHelp=8,4,356,20,LRT\r\n"
    L"profBtn10=8,28,32,32,LT\r\n"
    L"profBtn0=42,28,32,32,LT\r\n"
    L"profBtn1=76,28,32,32,LT\r\n"
    L"profBtn2=110,28,32,32,LT\r\n"
    L"profBtn3=144,28,32,32,LT\r\n"
    L"profBtn4=178,28,32,32,LT\r\n"
    L"profBtn5=212,28,32,32,LT\r\n"
    L"profBtn6=246,28,32,32,LT\r\n"
    L"profBtn7=280,28,32,32,LT\r\n"
    L"profBtn8=314,28,32,32,LT\r\n"
    L"profBtn9=8,62,32,32,LT\r\n"
    L"ListItems=8,98,356,130,LRT\r\n"
    L"QuoteBackground=8,232,356,134,LRT\r\n"
    L"TxtHelpQuote=16,240,340,20,LRT\r\n"
    L"ItemDetail=8,232,356,134,LRT\r\n"
    L"TxtGoldLabel=8,376,64,24,LB\r\n"
    L"GoldInv=76,374,104,28,LB\r\n"
    L"BtnRequestQuote=188,340,84,28,RB\r\n"
    L"BtnBuy=188,374,84,28,RB\r\n"
    L"BtnExit=280,374,84,28,RB\r\n"
    L"[VnTradeBuy-Item]\r\n"
    L"DefSize=332,40\r\n"
    L"ImgItem=4,4,32,32,LT\r\n"
    L"TxtName=44,4,150,32,LRT\r\n"
    L"TxtGoldLabel=196,10,40,20,RT\r\n"
    L"TxtGoldUnknown=240,10,88,20,RT\r\n"
    L"Gold=240,6,88,28,RT\r\n"
    L"Selection=0,0,332,40,LRTB\r\n"
    L"[VnTradeBuy-Item-Detail]\r\n"
    L"DefSize=356,134\r\n"
    L"ImgItem=8,8,48,48,LT\r\n"
    L"TxtName=64,8,284,48,LRT\r\n"
    L"TxtDesc=8,60,340,36,LRT\r\n"
    L"Gold=212,100,136,28,RT\r\n"
    L"Selection=0,0,356,134,LRTB\r\n"
    L"[VnTradeSell]\r\n"
    L"DefSize=372,410\r\n"
    L"TxtHelp=8,4,356,20,LRT\r\n"
    L"PlayerInventory=8,28,356,200,LRT\r\n"
    L"QuoteBackground=8,232,356,100,LRT\r\n"
    L"TxtHelpQuote=16,240,340,20,LRT\r\n"
    L"ItemDetail=8,232,356,100,LRT\r\n"
    L"BtnRequestQuote=96,374,84,28,RB\r\n"
    L"BtnSell=188,374,84,28,RB\r\n"
    L"BtnExit=280,374,84,28,RB\r\n"
    L"[VnTradeSell-Item]\r\n"
    L"DefSize=332,40\r\n"
    L"ImgItem=4,4,32,32,LT\r\n"
    L"TxtName=44,4,120,32,LRT\r\n"
    L"TxtQuantity=166,10,40,20,RT\r\n"
    L"TxtGoldLabel=208,10,36,20,RT\r\n"
    L"TxtGoldUnknown=248,10,80,20,RT\r\n"
    L"Gold=248,6,80,28,RT\r\n"
    L"Selection=0,0,332,40,LRTB\r\n"
    L"[VnTradeSell-Item-NonStackable]\r\n"
    L"DefSize=332,40\r\n"
    L"ImgItem=4,4,32,32,LT\r\n"
    L"TxtName=44,4,160,32,LRT\r\n"
    L"TxtGoldLabel=208,10,36,20,RT\r\n"
    L"TxtGoldUnknown=248,10,80,20,RT\r\n"
    L"Gold=248,6,80,28,RT\r\n"
    L"Selection=0,0,332,40,LRTB\r\n"
    L"[VnTradeSell-Item-Detail]\r\n"
    L"DefSize=356,100\r\n"
    L"ImgItem=8,8,48,48,LT\r\n"
    L"TxtName=64,8,284,48,LRT\r\n"
    L"TxtDesc=8,60,200,32,LRT\r\n"
    L"Gold=212,64,136,28,RT\r\n"
    L"Selection=0,0,356,100,LRTB\r\n"
    L"[VnCraft]\r\n"
    L"DefSize=372,410\r\n"
    L"TxtHelp=8,4,356,20,LRT\r\n"
    L"ListItems=8,28,356,160,LRT\r\n"
    L"Detail=8,192,356,170,LRT\r\n"
    L"TxtGold=8,376,64,24,LB\r\n"
    L"GoldInv=76,374,104,28,LB\r\n"
    L"BtnCraft=188,374,84,28,RB\r\n"
    L"BtnExit=280,374,84,28,RB\r\n"
    L"[VnCraft-Item]\r\n"
    L"DefSize=332,44\r\n"
    L"ImgItem=4,6,32,32,LT\r\n"
    L"TxtName=44,2,140,20,LRT\r\n"
    L"Formula=44,22,220,20,LRT\r\n"
    L"SkillPoint=184,2,52,20,RT\r\n"
    L"Gold=240,2,88,28,RT\r\n"
    L"Selection=0,0,332,44,LRTB\r\n"
    L"[VnCraft-Item-Detail]\r\n"
    L"DefSize=356,170\r\n"
    L"ImgItem=8,8,48,48,LT\r\n"
    L"TxtName=64,8,284,40,LRT\r\n"
    L"TxtDesc=8,60,340,40,LRT\r\n"
    L"Formula=8,104,340,20,LRT\r\n"
    L"QuantityEdit=8,134,200,28,LT\r\n"
    L"SkillPoint=212,138,52,20,RT\r\n"
    L"Gold=268,134,80,28,RT\r\n"
    L"Selection=0,0,356,170,LRTB\r\n"
    L"[VnCollect]\r\n"
    L"DefSize=372,410\r\n"
    L"ImgTrophy=8,4,32,32,LT\r\n"
    L"TxtNeeded=44,4,60,32,LT\r\n"
    L"TxtCollector=8,40,356,40,LRT\r\n"
    L"ListItems=8,84,356,140,LRT\r\n"
    L"Detail=8,228,356,104,LRT\r\n"
    L"TxtMissing=8,340,356,24,LRB\r\n"
    L"BtnCollect=164,374,100,28,RB\r\n"
    L"BtnExit=264,374,100,28,RB\r\n"
    L"[VnUnlockItem]\r\n"
    L"DefSize=372,410\r\n"
    L"TxtHelp=8,4,356,20,LRT\r\n"
    L"Points=8,26,356,18,LRT\r\n"
    L"BtnType0=8,46,28,28,LT\r\n"
    L"BtnType1=37,46,28,28,LT\r\n"
    L"BtnType2=66,46,28,28,LT\r\n"
    L"BtnType3=95,46,28,28,LT\r\n"
    L"BtnType4=124,46,28,28,LT\r\n"
    L"BtnType5=153,46,28,28,LT\r\n"
    L"BtnType6=182,46,28,28,LT\r\n"
    L"BtnType7=211,46,28,28,LT\r\n"
    L"BtnType8=240,46,28,28,LT\r\n"
    L"BtnType9=269,46,28,28,LT\r\n"
    L"BtnType10=298,46,28,28,LT\r\n"
    L"BtnType11=327,46,28,28,LT\r\n"
    L"ListGroups=8,78,356,150,LRT\r\n"
    L"Summary=8,230,356,28,LRT\r\n"
    L"Detail=8,260,356,82,LRT\r\n"
    L"Price=8,346,200,20,LT\r\n"
    L"BtnUnlock=164,374,100,28,RB\r\n"
    L"BtnClose=264,374,100,28,RB\r\n"
    L"[VnUnlockItem-Item]\r\n"
    L"DefSize=332,36\r\n"
    L"ImgItem=4,2,32,32,LT\r\n"
    L"TxtName=44,2,284,32,LRT\r\n"
    L"Selection=0,0,332,36,LRTB\r\n"
    L"[VnUnlockItem-Item-Unlocked]\r\n"
    L"DefSize=332,36\r\n"
    L"ImgItem=4,2,32,32,LT\r\n"
    L"TxtName=44,2,200,32,LRT\r\n"
    L"TxtTag=248,8,80,20,RT\r\n"
    L"Selection=0,0,332,36,LRTB\r\n"
    L"[VnUnlockItem-Item-Detail]\r\n"
    L"DefSize=356,82\r\n"
    L"ImgItem=8,8,40,40,LT\r\n"
    L"TxtName=56,8,292,36,LRT\r\n"
    L"TxtDesc=8,50,340,28,LRT\r\n"
    L"Selection=0,0,356,82,LRTB\r\n"
    L"[VnUnlockItem-Item-Unlocked-Detail]\r\n"
    L"DefSize=356,82\r\n"
    L"ImgItem=8,8,40,40,LT\r\n"
    L"TxtName=56,8,200,36,LRT\r\n"
    L"TxtTag=264,14,84,20,RT\r\n"
    L"TxtDesc=8,50,340,28,LRT\r\n"
    L"Selection=0,0,356,82,LRTB\r\n"
    L"[VnUnlockSkill]\r\n"
    L"DefSize=372,410\r\n"
    L"TxtHelp=8,4,356,20,LRT\r\n"
    L"Points=8,26,356,18,LRT\r\n"
    L"profBtn0=8,46,32,32,LT\r\n"
    L"profBtn1=42,46,32,32,LT\r\n"
    L"profBtn2=76,46,32,32,LT\r\n"
    L"profBtn3=110,46,32,32,LT\r\n"
    L"profBtn4=144,46,32,32,LT\r\n"
    L"profBtn5=178,46,32,32,LT\r\n"
    L"profBtn6=212,46,32,32,LT\r\n"
    L"profBtn7=246,46,32,32,LT\r\n"
    L"profBtn8=280,46,32,32,LT\r\n"
    L"profBtn9=314,46,32,32,LT\r\n"
    L"ListSkills=8,82,356,220,LRT\r\n"
    L"Summary=8,306,356,28,LRT\r\n"
    L"Price=8,346,200,20,LT\r\n"
    L"BtnUnlock=164,374,100,28,RB\r\n"
    L"BtnClose=264,374,100,28,RB\r\n"
    L"[VnUnlockHero]\r\n"
    L"DefSize=372,410\r\n"
    L"TxtHelp=8,4,356,36,LRT\r\n"
    L"TxtPoints=8,44,356,20,LRT\r\n"
    L"Heroes=8,68,356,270,LRT\r\n"
    L"TxtSelection=8,344,356,20,LRT\r\n"
    L"BtnUnlock=164,374,100,28,RB\r\n"
    L"BtnClose=264,374,100,28,RB\r\n"
    L"[VnCustomize]\r\n"
    L"DefSize=372,410\r\n"
    L"TxtHelp=8,4,356,20,LRT\r\n"
    L"PlayerInventory=8,28,356,220,LRT\r\n"
    L"ItemDetail=8,252,356,118,LRT\r\n"
    L"BtnCustomize=188,374,84,28,RB\r\n"
    L"BtnExit=280,374,84,28,RB\r\n"
    L"[VnCustomize-Item]\r\n"
    L"DefSize=332,40\r\n"
    L"ImgItem=4,4,32,32,LT\r\n"
    L"TxtName=44,4,176,32,LRT\r\n"
    L"TxtCustomized=224,10,104,20,RT\r\n"
    L"Selection=0,0,332,40,LRTB\r\n"
    L"[VnCustomize-Item-Detail]\r\n"
    L"DefSize=356,118\r\n"
    L"ImgItem=8,8,48,48,LT\r\n"
    L"TxtName=64,8,284,48,LRT\r\n"
    L"TxtDesc=8,60,340,20,LRT\r\n"
    L"Gold=212,86,136,28,RT\r\n"
    L"Selection=0,0,356,118,LRTB\r\n"
    L"[VnPlayerInventory]\r\n"
    L"DefSize=356,220\r\n"
    L"TxtGold=4,4,60,24,LT\r\n"
    L"GoldInv=68,2,140,28,LT\r\n"
    L"BagSelect=4,34,192,32,LT\r\n"
    L"ListItems=0,70,356,150,LRTB\r\n"
    // The tabard designers and the tabard page: the doll on the left, the
    // designers stacked on the right, the buttons along the bottom.
    L"[VnGuildTabardColor]\r\n"
    L"DefSize=220,150\r\n"
    L"BtnBackground=4,4,68,24,LT\r\n"
    L"BtnEmblem=76,4,68,24,LT\r\n"
    L"BtnPattern=148,4,68,24,LT\r\n"
    L"ColorPick=4,32,212,88,LRT\r\n"
    L"Brightness=4,124,212,22,LRT\r\n"
    L"[VnGuildTabardEmblem]\r\n"
    L"DefSize=220,150\r\n"
    L"Emblems=0,0,220,150,LRTB\r\n"
    L"[VnGuldTabardPattern]\r\n"
    L"DefSize=220,30\r\n"
    L"BtnLeftLarge=4,4,21,21,LT\r\n"
    L"BtnLeft=28,4,21,21,LT\r\n"
    L"TxtPattern=52,4,116,21,LRT\r\n"
    L"BtnRight=171,4,21,21,RT\r\n"
    L"BtnRightLarge=195,4,21,21,RT\r\n"
    L"[VnGuildTabard-Empty]\r\n"
    L"DefSize=372,410\r\n"
    L"TxtHelp=8,8,356,100,LRT\r\n"
    L"BtnCancel=280,374,84,28,RB\r\n"
    L"[VnGuildTabard-Full]\r\n"
    L"DefSize=372,410\r\n"
    L"TxtHelp=8,4,356,20,LRT\r\n"
    L"Doll=8,28,130,300,LTB\r\n"
    L"BtnZoom=8,330,21,21,LB\r\n"
    L"ColorPicker=144,28,220,150,RT\r\n"
    L"PatternPicker=144,182,220,30,RT\r\n"
    L"EmblemPicker=144,216,220,150,RTB\r\n"
    L"Gold=8,374,104,28,LB\r\n"
    L"BtnRandom=116,374,76,28,RB\r\n"
    L"BtnAccept=196,374,80,28,RB\r\n"
    L"BtnCancel=280,374,84,28,RB\r\n"
    // The observer window's game card and entries.
    L"[ObGameCard]\r\n"
    L"DefSize=360,120\r\n"
    L"TxtTeam1=8,8,150,24,LT\r\n"
    L"TxtVersus=160,8,40,24,LRT\r\n"
    L"TxtTeam2=202,8,150,24,RT\r\n"
    L"TabardTeam1=8,34,48,48,LT\r\n"
    L"TabardTeam2=304,34,48,48,RT\r\n"
    L"ImgMission=156,34,48,48,LRT\r\n"
    L"TxtMission=8,86,260,24,LRT\r\n"
    L"TxtTime=270,86,82,24,RT\r\n"
    L"[ObGameEntry]\r\n"
    L"DefSize=340,40\r\n"
    L"Icon=8,8,24,24,LT\r\n"
    L"TxtTitle=40,8,292,24,LRT\r\n"
    L"Select=0,0,340,40,LRTB\r\n"
    L"[ObGameEntry-SpecialEvent]\r\n"
    L"DefSize=340,40\r\n"
    L"Icon=8,8,24,24,LT\r\n"
    L"TxtEvent=40,2,292,18,LRT\r\n"
    L"TxtTitle=40,20,292,18,LRT\r\n"
    L"Select=0,0,340,40,LRTB\r\n";
// The trade window's place in the game view (the trading view at the left,
// with the inventory it opens beside it, so neither hides the other's
// buttons; the invitation prompt in the middle) and the split dialogs: the
// prompt across the top, the amount and its spinner or the gold editor with
// the maximum button in the middle row, OK and Cancel at the bottom corners.
const wchar_t TRADE_FORMS[] =
    L"[GmView-Trade]\r\n"
    L"DefSize=1024,768\r\n"
    L"DlgTrade=12,100,408,560,LT\r\n"
    L"Inventory=432,100,0,0,LT\r\n"
    L"[GmView-Trade-Prompt]\r\n"
    L"DefSize=1024,768\r\n"
    L"DlgTrade=362,300,300,150,T\r\n"
    L"[GmItemSplit]\r\n"
    L"DefSize=260,120\r\n"
    L"TxtPrompt=10,8,240,24,LRT\r\n"
    L"EditValue=10,40,110,24,LT\r\n"
    L"Spinner=122,40,16,24,LT\r\n"
    L"BtnMax=146,40,104,24,RT\r\n"
    L"BtnOk=10,84,110,28,LB\r\n"
    L"BtnCancel=140,84,110,28,RB\r\n"
    L"[GmGoldSplit]\r\n"
    L"DefSize=280,120\r\n"
    L"TxtPrompt=10,8,260,24,LRT\r\n"
    L"GoldEdit=10,40,170,24,LT\r\n"
    L"BtnMax=186,40,84,24,RT\r\n"
    L"BtnOk=10,84,120,28,LB\r\n"
    L"BtnCancel=150,84,120,28,RB\r\n";

// The inventory window's bag bar: the five bag slots in a row, the trash
// at the right; and the window's place in the game view.
const wchar_t INVENTORY_FORMS[] =
    L"[Inventory-Bags]\r\n"
    L"DefSize=250,56\r\n"
    L"Slot1=4,4,39,48,LT\r\n"
    L"Slot2=45,4,39,48,LT\r\n"
    L"Slot3=86,4,39,48,LT\r\n"
    L"Slot4=127,4,39,48,LT\r\n"
    L"Slot5=168,4,39,48,LT\r\n"
    L"Trash=212,12,32,32,LT\r\n"
    // The equipment panel: armour on the left, hands, costume and cape on
    // the right, the doll between them; below, the visibility controls and
    // the template menu with the gold beside them, then the two buttons (in
    // rows tight enough that the window, its bag open, stays whole on a
    // screen 768 high).
    L"[Inventory-Equipment]\r\n"
    L"DefSize=250,320\r\n"
    L"Background=0,0,250,262,LT\r\n"
    L"Doll=47,4,156,256,LT\r\n"
    L"Helm=4,4,39,48,LT\r\n"
    L"ChestArmor=4,56,39,48,LT\r\n"
    L"Gloves=4,108,39,48,LT\r\n"
    L"LegArmor=4,160,39,48,LT\r\n"
    L"Boots=4,212,39,48,LT\r\n"
    L"PrimaryHand=207,4,39,48,LT\r\n"
    L"SecondaryHand=207,56,39,48,LT\r\n"
    L"Costume1=207,108,39,48,LT\r\n"
    L"Costume2=207,160,39,48,LT\r\n"
    L"Cape=207,212,39,48,LT\r\n"
    L"VisCape=4,266,24,24,LT\r\n"
    L"VisHelm=32,266,24,24,LT\r\n"
    L"VisCostume1=60,266,24,24,LT\r\n"
    L"VisCostume2=88,266,24,24,LT\r\n"
    L"SaveLoad=116,266,24,24,LT\r\n"
    L"Gold=146,266,100,24,LT\r\n"
    L"ConfigEquipSets=4,294,118,24,LT\r\n"
    L"PvpItem=128,294,118,24,LT\r\n"
    L"[Inventory-EquipSet]\r\n"
    L"DefSize=240,150\r\n"
    L"Text=10,8,220,36,LRT\r\n"
    L"CheckF1=10,48,220,22,LT\r\n"
    L"CheckF2=10,72,220,22,LT\r\n"
    L"CheckF3=10,96,220,22,LT\r\n"
    L"CheckF4=10,120,220,22,LT\r\n"
    L"[Inventory-Aux]\r\n"
    L"DefSize=162,130\r\n"
    L"AcceptAll=0,106,162,24,LRB\r\n";

// The gold icons (file 122674, 64 x 32): a silver platinum coin on the
// left, a gold coin on the right, each a disc on a clear ground.
const unsigned GOLD_ART = 122674;
const unsigned GOLD_CURSOR_ART = 134684;
const unsigned VENDOR_BAG_ART = 116978;
const unsigned VENDOR_BAG_HOVER_ART = 134700;
const unsigned VENDOR_PROF_ART = 152638;
const unsigned VENDOR_PROF_HIGHLIGHT_ART = 152639;
const unsigned VENDOR_PROF_CHECK_ART = 152641;
const unsigned VENDOR_ELEMENT_ART = 143027;
const unsigned VENDOR_TYPE_ART = 152635;
const unsigned VENDOR_TYPE_HIGHLIGHT_ART = 152636;
const unsigned VENDOR_SKILL_POINT_ART = 329774;

std::vector<uint8_t> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Profile text: UTF-16 little-endian with the byte-order mark.
std::vector<uint8_t> Utf16(const std::wstring& text) {
    std::vector<uint8_t> out = {0xFF, 0xFE};
    for (wchar_t c : text) {
        out.push_back((uint8_t)(c & 0xFF));
        out.push_back((uint8_t)(c >> 8));
    }
    return out;
}

// Strings the client's own screens show, with a wording of their own (the
// other ids read "Text <id>" or nothing): the buttons, the network-wait
// and time-out boxes and the error box of a failed login.
struct NamedString {
    unsigned id;
    const wchar_t* text;
};
const NamedString s_named[] = {
    {23, L"OK"},
    {24, L"Cancel"},
    {342, L"Waiting for the server..."},
    {1240, L"%str1%\n\nError code: %str2%"},
    {1241, L"%str1%\n\nServer: %str2%"},
    {1253, L"The login server could not be reached."},
    {1272, L"An unknown error occurred."},
    {40825, L"The account name or password is incorrect."},
    {1416, L"%str1% (%num1%)"},
    // The login screen.
    {171, L"Account"},
    {172, L"Password"},
    {173, L"Log In"},
    {174, L"Create account"},
    {177, L"Forgot password?"},
    {1345, L"Options"},
    {33250, L"News"},
    {47364, L"Territory"},
    {82770, L"Network check"},
    {89049, L"Security character"},
    {89050, L"Name of a character of the account, if asked."},
    {89051, L"Remember account"},
    {89218, L"Account"},
    // Re-authentication, the appearance pickers, the download strip and
    // the offer of concise skill descriptions.
    {343, L"Please log in again"},
    {344, L"Log In"},
    {345, L"Cancel"},
    {415, L"Hair Style"},
    {416, L"Hair Color"},
    {417, L"Skin Color"},
    {419, L"Face"},
    {684, L"Downloading"},
    {81865, L"Use concise descriptions"},
    {81866, L"Keep full descriptions"},
    {81867, L"Skill descriptions can be shown in a shorter form. Which do you prefer?"},
    {81868, L"Concise: %str1%: %str2%"},
    {81869, L"Full: %str1%: %str2%"},
    // The merchant window's buy and sell pages, the development merchant's
    // goods and the trading player's item (testdevgame.h), an item's name
    // in its colour.
    {25, L"Yes"},
    {26, L"No"},
    {964, L"Buy"},
    {965, L"Choose a good and how many."},
    {967, L"Leave"},
    {1043, L"Gold:"},
    {1045, L"Sell"},
    {1046, L"Choose an item to sell."},
    {1083, L"You cannot afford that."},
    {1084, L"The merchant refused."},
    {2365, L"%str1%"},
    {5000, L"Iron Sword"},
    {5004, L"Arrows"},
    {5006, L"Silver Ring"},
    // The development character's equipment (testdevgame.h).
    {5001, L"Ash Glaive"},
    {5002, L"Round Shield"},
    {5003, L"Scale Hauberk"},
    // The trade window: the invitation, the trading view, its buttons and
    // the chat lines of a completed trade.
    {19, L"Decline"},
    {35, L"Accept"},
    {1099, L"Trade with %str1%"},
    {1100, L"%str1% gave: %str2%"},
    {1101, L"You gave %str1%: %str2%"},
    {1102, L"Withdraw"},
    {1104, L"%str1% offers:"},
    {1105, L"%str1% changed the offer."},
    {1106, L"Your offer:"},
    {1107, L"Submit"},
    {1108, L"%str1% invites you to trade."},
    {1109, L"View"},
    {1113, L"The trade was closed."},
    {40466, L"Changed!"},
    {73528, L"%str1% is preparing an offer."},
};

// The name and display texts of the keys and key actions, each with the
// number placeholders its coded text carries: id -> placeholders.
const std::map<unsigned, std::wstring>& KeyTexts() {
    static std::map<unsigned, std::wstring> s_texts;
    if (!s_texts.empty())
        return s_texts;
    auto add = [](unsigned id, const wchar_t* coded) {
        const std::string rendered = Render(coded);
        std::wstring placeholders;
        unsigned n = 0;
        for (char ch : rendered)
            if (ch == '=')
                placeholders += L" %num" + std::to_wstring(++n) + L"%";
        s_texts[id] = placeholders;
    };
    for (unsigned key = 0; key < CONST_KEY_TERM; ++key) {
        if (key >= CONST_KEY_FIRST)
            add(ConstKeyGetNameTextId(key), ConstKeyGetName(key));
        // A key with a character of its own shows it through text 8.
        const wchar_t* display = ConstKeyGetDisplayName(key);
        if (Render(display).compare(0, 2, "8(") != 0)
            add(ConstKeyGetDisplayTextId(key), display);
    }
    return s_texts;
}

// Placeholders of the other shown strings that take parameters, after
// their "Text <id>".
std::wstring Placeholders(unsigned id) {
    const auto key = KeyTexts().find(id);
    if (key != KeyTexts().end())
        return key->second;
    switch (id) {
        case 8: return L" %str1%";                 // a literal text
        case 681: return L" %num1% KB %num2% KB/s";
        case 682: return L" %num1%.%num2% MB %num3% KB/s";
        case 686: return L" %num1%";               // files remaining
        case 1130: return L" %str1%:%str2%";       // minutes and seconds
        case 4: return L" %num1%";                 // a number (the guild's status line)
        case 510: return L" %str1% %str2%";        // guild name and tag
        case 31242: return L" %num1% %num2% %num3% %str1% %str2% %str3%";  // the guild's status line
        // The account wizards: a chapter's name, counts, addresses.
        case 91: case 92: case 110: case 111: case 118: return L" %str1%";
        case 120: return L" %num1% %str1%";
        case 297: return L" %num1%";
        case 314: return L" %str1% %str2%";
        case 341: return L" %str1%";
        case 688: return L" %str1%";            // the world map's caption: the area's name
        default: return std::wstring();
    }
}

// A record between the written ones: empty (it decodes to nothing), or in
// the legible data the neutral text.
StringRecord NeutralRecord(unsigned id, bool legible) {
    StringRecord r;
    if (legible)
        r.text = TestUiNeutralText(Placeholders(id));
    return r;
}

std::vector<uint8_t> StringFile(unsigned firstId, unsigned count, const std::map<unsigned, std::wstring>& texts,
                                bool legible) {
    std::vector<StringRecord> records;
    for (unsigned i = 0; i < count; ++i) {
        StringRecord r;
        r.text = legible ? TestUiNeutralText(Placeholders(firstId + i))
                         : L"Text " + std::to_wstring(firstId + i) + Placeholders(firstId + i);
        records.push_back(r);
    }
    for (const NamedString& named : s_named) {
        if (named.id < firstId || named.id >= firstId + 1024)
            continue;
        unsigned index = named.id - firstId;
        while (records.size() <= index)
            records.push_back(NeutralRecord(firstId + (unsigned)records.size(), legible));
        records[index].text = named.text;
    }
    for (auto it = texts.lower_bound(firstId); it != texts.end() && it->first < firstId + 1024; ++it) {
        while (records.size() <= it->first - firstId)
            records.push_back(NeutralRecord(firstId + (unsigned)records.size(), legible));
        records[it->first - firstId].text = it->second;
    }
    return Bytes(stringfile::File(records));
}

// The emphasis, header and banner fonts (font indices 1, 3, 4 and 7 of
// every family and size step) draw in the heavier face.
bool BoldFont(const ConstFontRecord& font) {
    return font.variant == 1 || font.variant == 3 || font.variant == 4 || font.variant == 7;
}

// A legible glyph page, drawn once per process (the whole starts build the
// set again for every test).
bool LegibleGlyphPage(unsigned id, const ConstFontRange& range, const ConstFontRecord& font,
                      std::vector<uint8_t>* page) {
    static std::map<unsigned, std::vector<uint8_t>> s_pages;
    auto it = s_pages.find(id);
    if (it == s_pages.end()) {
        if (!TestUiLegibleGlyphPage(range.first, range.last, font.width, font.height, BoldFont(font), page))
            return false;
        it = s_pages.emplace(id, *page).first;
    }
    *page = it->second;
    return true;
}

std::vector<uint8_t> GlyphPage(const ConstFontRange& range, unsigned cellWidth, unsigned cellHeight) {
    GlyphWriter w;
    unsigned top = cellHeight / 8;
    unsigned height = cellHeight - 2 * top;
    unsigned widest = cellWidth > 2 ? cellWidth - 1 : 1;
    for (unsigned ch = range.first; ch <= range.last && ch < range.first + GLYPHS_PER_PAGE; ++ch)
        w.Solid(top, 1 + ch % widest, height, 255);
    return w.Bytes();
}

// A 32-bit true-colour TGA, top row first, with the footer: cell (i, j)
// of the sheet in its own colour, alpha 255.
// A square true-colour picture with alpha, top-down; colour(x, y) gives
// each pixel as 0xRRGGBB (opaque), or as 0xAARRGGBB with alpha.
template <class Colour>
std::vector<uint8_t> Tga(unsigned side, Colour colour, unsigned height = 0, bool alpha = false) {
    const unsigned width = side;
    if (!height)
        height = side;
    std::vector<uint8_t> out(18, 0);
    out[2] = 2;                        // true colour
    out[12] = width & 0xFF;
    out[13] = (width >> 8) & 0xFF;
    out[14] = height & 0xFF;
    out[15] = (height >> 8) & 0xFF;
    out[16] = 32;
    out[17] = 8 | 0x20;                // 8 alpha bits, top-down
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const uint32_t c = colour(x, y);
            out.push_back((uint8_t)c);          // blue
            out.push_back((uint8_t)(c >> 8));   // green
            out.push_back((uint8_t)(c >> 16));  // red
            out.push_back(alpha ? (uint8_t)(c >> 24) : 255);
        }
    }
    for (unsigned i = 0; i < 8; ++i)
        out.push_back(0);              // no extension or developer area
    const char signature[] = "TRUEVISION-XFILE.";
    out.insert(out.end(), signature, signature + sizeof(signature));
    return out;
}

std::vector<uint8_t> ImageSheet() {
    return Tga(SHEET_SIDE, [](unsigned x, unsigned y) {
        unsigned cell = (y / SHEET_CELL) * (SHEET_SIDE / SHEET_CELL) + x / SHEET_CELL;
        return ((16 * cell) & 0xFF) << 16 | ((255 - 15 * cell) & 0xFF) << 8 | ((40 + 13 * cell) & 0xFF);
    });
}

std::vector<uint8_t> ModelEffects() {
    TestZmetFile z;
    z.flags = 1;
    z.colors = {0xFF5A7FA0};
    TestZmetEffect e;
    e.key = 1;
    TestZmetLayer colour;
    colour.stage = 1;
    colour.texType = 0;
    colour.texIndex = 0;
    colour.texcoord = -1;
    e.layers = {colour};
    z.effects.push_back(e);
    return z.Bytes();
}

}  // namespace

TestUiFiles TestUiDataBuild(const TestUiDataOptions& options) {
    TestUiFiles files;
    std::map<unsigned, std::wstring> texts;
    if (options.legible)
        texts = TestUiEnglishTexts();
    if (options.gameTexts)
        for (const auto& text : TestDevDataTexts())
            texts[text.first] = text.second;
    for (unsigned language : options.languages) {
        for (unsigned k = 0; k < CONST_TEXT_FILES; ++k) {
            unsigned id = ConstTextGetFileIdNumber(language, k);
            unsigned count = options.stringsPerFile;
            for (unsigned shown : options.shownStrings)
                if (shown / 1024 == k && shown % 1024 + 1 > count)
                    count = shown % 1024 + 1;
            for (const auto& key : KeyTexts())
                if (key.first / 1024 == k && key.first % 1024 + 1 > count)
                    count = key.first % 1024 + 1;
            for (const auto& text : texts)
                if (text.first / 1024 == k && text.first % 1024 + 1 > count)
                    count = text.first % 1024 + 1;
            if (id)
                files[id] = StringFile(k * 1024, count, texts, options.legible);
        }
    }
    if (options.form)
        files[UI_FORM_FILE] = Utf16(std::wstring(FORMS) + ACCOUNT_DIALOG_FORMS + CHARACTER_FORMS + CHAR_CREATE_FORMS + GAME_VIEW_FORMS +
                                    ACCOUNT_WIZARD_FORMS + GOLD_FORMS + VENDOR_FORMS + CHAT_PARTY_FORMS +
                                    VENDOR_PAGE_FORMS + TRADE_FORMS + SKILL_PLACE_FORMS);
    if (options.fonts) {
        const ConstFontRange* ranges = ConstFontGetTable();
        for (unsigned i = 0; i < CONST_FONTS; ++i) {
            const ConstFontRecord* font = ConstFontGet(i);
            for (unsigned k = 0; k < CONST_FONT_RANGES; ++k) {
                unsigned id = ConstFontGetPageId(i, k);
                if (!id || files.count(id))
                    continue;
                if (!options.legible)
                    files[id] = GlyphPage(ranges[k], font->width, font->height);
                else if (!LegibleGlyphPage(id, ranges[k], *font, &files[id]))
                    return TestUiFiles();
            }
        }
    }
    files[UI_MARKUP_IMAGE_FILE] = ImageSheet();
    files[UI_MODEL_EFFECTS_FILE] = ModelEffects();
    // The body of an untitled dialog frame (the error and wait boxes stand
    // on it): one warm brown.
    files[UI_DLG_ART_BODY] = Tga(128, [](unsigned, unsigned) { return DIALOG_BODY_COLOUR; });
    // The login screen: the titled dialog body, the logo (a gold band
    // darker to the edges), the message-of-the-day panel and the edit box.
    files[UI_DLG_ART_BODY_TITLED] = Tga(128, [](unsigned, unsigned) { return DIALOG_BODY_COLOUR; });
    files[LOGIN_LOGO_ART] = Tga(
        512, [](unsigned x, unsigned y) { return (y < 16 || y >= 112 || x < 32 || x >= 480) ? 0x403010u : 0xE0B040u; },
        128);
    files[MOTD_PANEL_ART] = Tga(128, [](unsigned, unsigned) { return 0x283848u; });
    files[UI_EDITBOX_ART_PLAIN] = Tga(32, [](unsigned, unsigned) { return 0x202020u; }, 16);
    files[UI_EDITBOX_ART_FOCUSED] = Tga(32, [](unsigned, unsigned) { return 0x303848u; }, 16);
    // Character select: the plain card picture (slate), the card strip's
    // bar (dark teal), the info panel's picture, and a picture per region
    // background, each of its own hue with a darker lower half.
    files[164398] = Tga(64, [](unsigned, unsigned) { return 0x506070u; });
    files[200570] = Tga(1024, [](unsigned, unsigned) { return 0x183038u; }, 512);
    files[296984] = Tga(128, [](unsigned, unsigned) { return 0x302818u; });
    const unsigned regionFiles[] = {164400, 164402, 164404, 164406, 164408, 164410, 164412, 164414, 164416, 164418,
                                    164420, 164422, 256670, 256672, 256674, 256676, 256678, 283980, 283982, 283984,
                                    283986, 293931};
    for (unsigned k = 0; k < sizeof(regionFiles) / sizeof(regionFiles[0]); ++k) {
        const uint32_t hue = 0x204060u + 0x0A0602u * k;
        files[regionFiles[k]] = Tga(64, [hue](unsigned, unsigned y) { return y < 32 ? hue : (hue >> 1) & 0x7F7F7Fu; });
    }
    // Character creation: the appearance pickers' head frame (a light rim
    // round a dark middle), background and label banner, and the download
    // strip's icons (eight cells of 32 x 32, each of its own hue).
    files[164435] = Tga(64, [](unsigned x, unsigned y) {
        return (x < 4 || y < 4 || x >= 60 || y >= 60) ? 0xC8B078u : 0x101418u;
    });
    files[164397] = Tga(64, [](unsigned, unsigned) { return 0xF0E0A0u; }, 16);     // the selection ring
    files[164437] = Tga(128, [](unsigned, unsigned) { return 0x2A3440u; });
    files[164439] = Tga(256, [](unsigned, unsigned y) { return y < 32 ? 0x604828u : 0x302414u; }, 64);
    files[122641] = Tga(128, [](unsigned x, unsigned y) {
        const unsigned cell = (y / 32) * 4 + x / 32;
        return 0x303030u + 0x1C0810u * cell;
    }, 64);
    // The account wizards: the field marks (four 32 x 32 images: grey,
    // green for valid, blue, red for an error), the two page backgrounds
    // and the first page's banner.
    files[157942] = Tga(64, [](unsigned x, unsigned y) {
        static const uint32_t cells[4] = {0x808080u, 0x20C040u, 0x2040C0u, 0xD02020u};
        return cells[(y / 32) * 2 + x / 32];
    });
    files[191398] = Tga(64, [](unsigned, unsigned) { return 0x304050u; });
    files[191400] = Tga(64, [](unsigned, unsigned) { return 0x403050u; });
    files[192400] = Tga(512, [](unsigned, unsigned y) { return y < 32 ? 0xC09030u : 0x806020u; }, 64);
    files[GOLD_ART] = Tga(
        64,
        [](unsigned x, unsigned y) {
            const int dx = (int)(x % 32) - 16, dy = (int)y - 16;
            if (dx * dx + dy * dy > 14 * 14)
                return 0x00000000u;
            return x < 32 ? 0xFFC0C8D0u : 0xFFE0B020u;
        },
        32, true);
    // The gold drag cursor: a small gold square on a clear ground.
    files[GOLD_CURSOR_ART] = Tga(
        32, [](unsigned x, unsigned y) { return (x >= 4 && x < 20 && y >= 8 && y < 24) ? 0xFFE0B020u : 0u; }, 32,
        true);
    // The merchant's bag buttons (file 116978, 256 x 128, cells of 32 x 32
    // across: four per bag, bag 0 brown, 1 green, 2 blue, 3 purple, the
    // equipped items gold; in each, plain, disabled (grey), checked and
    // checked while pressed, lighter each), with a dark rim; the hover
    // overlay (file 134700) a thin light frame.
    files[VENDOR_BAG_ART] = Tga(
        256,
        [](unsigned x, unsigned y) {
            const unsigned cell = (y / 32) * 8 + x / 32, cx = x % 32, cy = y % 32;
            if (cell >= 20)
                return 0x00000000u;
            if (cx < 2 || cy < 2 || cx >= 30 || cy >= 30)
                return 0xFF181410u;
            static const uint32_t hues[5] = {0x805030u, 0x408040u, 0x405890u, 0x704880u, 0xB09030u};
            const unsigned state = cell % 4;
            if (state == 1)
                return 0xFF505050u;
            const uint32_t hue = hues[cell / 4];
            const unsigned lift = state == 0 ? 0 : state == 2 ? 0x30 : 0x48;
            uint32_t out = 0xFF000000u;
            for (unsigned shift = 0; shift < 24; shift += 8) {
                const unsigned c = ((hue >> shift) & 0xFF) + lift;
                out |= (c > 0xFF ? 0xFFu : c) << shift;
            }
            return out;
        },
        128, true);
    // The merchants' profession buttons (file 152638, 256 x 128, 22 cells
    // of 32 x 32 across: plain and pressed per profession, a hue per pair,
    // the pressed one lighter, with a dark rim); the check mark (152641) a
    // light tick square in the lower right corner, the hover mark (152639)
    // a thin light frame.
    files[VENDOR_PROF_ART] = Tga(
        256,
        [](unsigned x, unsigned y) {
            const unsigned cell = (y / 32) * 8 + x / 32, cx = x % 32, cy = y % 32;
            if (cell >= 22)
                return 0x00000000u;
            if (cx < 2 || cy < 2 || cx >= 30 || cy >= 30)
                return 0xFF181410u;
            const unsigned pair = cell / 2, lift = cell % 2 ? 0x40 : 0;
            const unsigned r = 0x40 + (pair * 0x53) % 0x80 + lift, g = 0x40 + (pair * 0x29) % 0x80 + lift,
                           b = 0x40 + (pair * 0x71) % 0x80 + lift;
            return 0xFF000000u | r << 16 | g << 8 | b;
        },
        128, true);
    // The crafter's material pictures (file 143027, 128 x 128, 41 cells of
    // 16 x 16 across, a hue per element) and the skill point icon (329774,
    // 16 x 16, a white star-like diamond on blue).
    files[VENDOR_ELEMENT_ART] = Tga(
        128,
        [](unsigned x, unsigned y) {
            const unsigned cell = (y / 16) * 8 + x / 16, cx = x % 16, cy = y % 16;
            if (cell >= 41)
                return 0x00000000u;
            if (cx < 1 || cy < 1 || cx >= 15 || cy >= 15)
                return 0xFF101010u;
            const unsigned r = 0x40 + (cell * 0x35) % 0xC0, g = 0x40 + (cell * 0x5B) % 0xC0,
                           b = 0x40 + (cell * 0x27) % 0xC0;
            return 0xFF000000u | r << 16 | g << 8 | b;
        },
        128, true);
    files[VENDOR_SKILL_POINT_ART] = Tga(
        16,
        [](unsigned x, unsigned y) {
            const int dx = (int)x - 8, dy = (int)y - 8;
            return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) < 6 ? 0xFFFFFFFFu : 0xFF2040A0u;
        },
        16, true);
    // The item unlock page's type buttons (file 152635, 256 x 128, 24 cells
    // of 32 x 32, plain and pressed per type, a hue per pair, with a dark
    // rim; 152636 the hover frame).
    files[VENDOR_TYPE_ART] = Tga(
        256,
        [](unsigned x, unsigned y) {
            const unsigned cell = (y / 32) * 8 + x / 32, cx = x % 32, cy = y % 32;
            if (cell >= 24)
                return 0x00000000u;
            if (cx < 2 || cy < 2 || cx >= 30 || cy >= 30)
                return 0xFF181410u;
            const unsigned pair = cell / 2, lift = cell % 2 ? 0x40 : 0;
            const unsigned r = 0x30 + (pair * 0x47) % 0x90 + lift, g = 0x30 + (pair * 0x1D) % 0x90 + lift,
                           b = 0x30 + (pair * 0x65) % 0x90 + lift;
            return 0xFF000000u | r << 16 | g << 8 | b;
        },
        128, true);
    files[VENDOR_TYPE_HIGHLIGHT_ART] = Tga(
        32, [](unsigned x, unsigned y) { return (x < 2 || y < 2 || x >= 30 || y >= 30) ? 0xFFC0FFC0u : 0u; }, 32,
        true);
    files[VENDOR_PROF_CHECK_ART] = Tga(
        32, [](unsigned x, unsigned y) { return (x >= 20 && x < 30 && y >= 20 && y < 30) ? 0xFFF0F0F0u : 0u; }, 32,
        true);
    files[VENDOR_PROF_HIGHLIGHT_ART] = Tga(
        32, [](unsigned x, unsigned y) { return (x < 2 || y < 2 || x >= 30 || y >= 30) ? 0xFFFFFFC0u : 0u; }, 32,
        true);
    files[VENDOR_BAG_HOVER_ART] = Tga(
        32, [](unsigned x, unsigned y) { return (x < 2 || y < 2 || x >= 30 || y >= 30) ? 0xC0F0F0E0u : 0u; }, 32,
        true);
    return files;
}

bool TestUiDataWrite(HArchive archive, const TestUiFiles& files) {
    for (const auto& f : files) {
        HFile file = FileOpenInArchive(archive, f.first, 0, FILE_OPEN_WRITE, nullptr);
        if (!file)
            return false;
        FileWrite(file, f.second.data(), (unsigned)f.second.size());
        HandleClose(file);
    }
    return true;
}

const wchar_t* TestUiForms() {
    return FORMS;
}

const wchar_t* TestUiAccountWizardForms() {
    return ACCOUNT_WIZARD_FORMS;
}

const wchar_t* TestUiCharCreateForms() {
    return CHAR_CREATE_FORMS;
}

std::vector<uint8_t> TestUiTga(unsigned width, unsigned height,
                               const std::function<uint32_t(unsigned x, unsigned y)>& colour) {
    return Tga(width, colour, height, true);
}

const wchar_t* TestUiGoldForms() {
    return GOLD_FORMS;
}

const wchar_t* TestUiInventoryForms() {
    return INVENTORY_FORMS;
}

uint32_t TestUiInventoryColour(unsigned fileId, unsigned cell) {
    // Distinct solid colours: the file id spread over the channels, the
    // cell in the blue channel.
    return 0xFF000000u | ((fileId * 2654435761u) & 0xF0F000u) | ((cell * 12u) & 0xFFu);
}

bool TestUiWriteInventoryArt(const std::function<bool(unsigned, unsigned, unsigned, unsigned, unsigned,
                                                      const std::function<uint32_t(unsigned)>&)>& writeCells) {
    // The slot backgrounds: 20 cells of 52 x 64 on a page the image list
    // takes as 260 x 256.  The renderer takes only sides that are powers
    // of two, so the picture is 256 x 256 and the page's 260 units span
    // its width: texel column X holds the cell under page unit
    // (X + 0.5) x 260 / 256 (written as cells one texel wide).
    for (unsigned file : {157726u, 157728u})
        if (!writeCells(file, 256, 256, 1, 64, [file](unsigned cell) {
                const unsigned column = (2 * (cell % 256) + 1) * 260 / 512 / 52, row = cell / 256;
                return TestUiInventoryColour(file, row * 5 + column);
            }))
            return false;
    // The salvage window's pictures (three of 64 x 64) and its entries'
    // (a grid of 64 x 64 cells, image 3 the materials).
    if (!writeCells(144535, 256, 64, 64, 64, [](unsigned cell) { return TestUiInventoryColour(144535, cell); }))
        return false;
    if (!writeCells(175137, 256, 256, 64, 64, [](unsigned cell) { return TestUiInventoryColour(175137, cell); }))
        return false;
    // The trash and every cursor picture (the page tile is the panel art
    // the skins already have).
    for (unsigned file : {122676u, 134684u, 9075u, 8957u, 9085u, 111825u, 265534u})
        if (!writeCells(file, 32, 32, 32, 32, [file](unsigned) { return TestUiInventoryColour(file, 0); }))
            return false;
    // The pictures laid over a pointer, clear elsewhere so that the pointer
    // shows around them: the refusal mark in the lower left quarter, the
    // pictures of a use in the lower right one.
    const struct { unsigned file, cell; } layers[] = {{89820, 2}, {152353, 3}, {9079, 3}};
    for (const auto& l : layers)
        if (!writeCells(l.file, 32, 32, 16, 16,
                        [&l](unsigned cell) { return cell == l.cell ? TestUiInventoryColour(l.file, 0) : 0u; }))
            return false;
    // The equipment panel's backgrounds (player 134757, hero 229440), the
    // visibility icons (157730: 8 of 24 x 24) and backgrounds (157732: 2),
    // the storage tab icons (277149: 18 of 32 x 32) and the material atlas
    // (199313: 38 of 16 x 16): a colour per cell.
    struct { unsigned file, w, h, cell; } more[] = {
        {134757, 256, 256, 256}, {229440, 256, 256, 256}, {157730, 128, 64, 24},
        {157732, 64, 32, 24},    {277149, 256, 256, 32},  {199313, 128, 128, 16},
    };
    for (auto& m : more)
        if (!writeCells(m.file, m.w, m.h, m.cell, m.cell,
                        [&m](unsigned cell) { return TestUiInventoryColour(m.file, cell); }))
            return false;
    return true;
}

uint32_t TestUiMissionHudColour(unsigned cell) {
    // Light colours, so that a team tint shows: the cell in red and blue.
    return 0xFF000000u | (0x80u + cell * 7u) << 16 | 0xC000u | (0x80u + cell * 5u);
}

bool TestUiWriteMissionHudArt(const std::function<bool(unsigned, unsigned, unsigned, unsigned, unsigned,
                                                       const std::function<uint32_t(unsigned)>&)>& writeCells) {
    return writeCells(332780, 512, 128, 52, 52, [](unsigned cell) { return TestUiMissionHudColour(cell); });
}

const wchar_t* TestUiScoreChartForms() {
    return L"[ScoreChart]\r\n"
           L"DefSize=544,320\r\n"
           L"ScoreDroplist=8,4,180,24,LT\r\n"
           L"History=0,34,544,266,LRTB\r\n"
           L"Scrollbar=0,302,544,16,LRB\r\n";
}

std::vector<uint8_t> TestUiScoreChartGlyphs() {
    GlyphWriter w;
    for (unsigned ch = 40; ch < 63; ++ch)
        w.Solid(1, ch == ':' ? 1 : 4, 5, 255);
    return w.Bytes();
}

const wchar_t* TestUiVendorForms() {
    return VENDOR_FORMS;
}

const wchar_t* TestUiStyleWindowForms() {
    static const std::wstring forms = std::wstring(DYE_FORMS) + HAIR_FORMS + MERCENARY_FORMS;
    return forms.c_str();
}

const wchar_t* TestUiStyleWindowPlaces() {
    return STYLE_WINDOW_PLACES;
}

const wchar_t* TestUiChatPartyForms() {
    return CHAT_PARTY_FORMS;
}

const wchar_t* TestUiGroupHeaderForm() {
    return GROUP_HEADER_FORM;
}

const wchar_t* TestUiVendorPageForms() {
    return VENDOR_PAGE_FORMS;
}

const wchar_t* TestUiSkillPlaceForms() {
    return SKILL_PLACE_FORMS;
}

const wchar_t* TestUiTradeForms() {
    return TRADE_FORMS;
}
