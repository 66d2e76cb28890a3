// Windows are declared as data: one table per window. The toolkit builds the
// widgets from it, and a test can hold the table against the intended layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tk {

enum class Kind {
    Label,
    Button,
    PictureButton,
    CheckBox,
    EditBox,
    GroupBox,
    TabControl,
    ListBox,
    CheckedListBox,
    Slider,
    ProgressBar,
    DriveBox,
    DirectoryBox,
    FileDialog,
    Timer,
    Menu,
    HtmlView,  // needs the HTML view library: see toolkit/html_view.h
};

// Values as the forms give them: 0 none, 1 normal sizeable, 5 framed sizeable
// with a title bar (a tool-window frame).
enum class BorderStyle { None = 0, Normal = 1, Framed = 5 };

enum class WindowState { Normal = 0, Minimised = 1, Maximised = 2 };

enum class Orientation { Horizontal, Vertical };

enum class Align { Left, Center, Right };

struct Rgb {
    int r = -1, g = -1, b = -1;  // r < 0: not set
    bool isSet() const { return r >= 0; }
};

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

struct Font {
    std::string family;   // empty: the toolkit's default font
    int pixelHeight = 0;  // character height; 0: default
    bool bold = false;
};

// Asset names are relative to the asset folder, e.g. "zelvora/play_normal.png".
struct Images {
    std::string normal, hover, pressed;
};

struct ControlSpec {
    Kind kind = Kind::Label;
    std::string name;
    Rect rect;                 // in the client area of the window, or of the parent control
    std::string parent;        // a group box or tab control; empty: the window
    int page = 0;              // tab page within a tab control parent
    std::string caption;       // label, button, check box, group box caption; file dialog title
    bool visible = true;
    bool disabled = false;
    bool takesFocus = true;
    Font font;
    Rgb textColor;
    Rgb background;
    Rgb glow;                  // label: a soft light of this colour around its letters
    Align align = Align::Left;
    std::string picture;       // label background, or a button's picture
    Images images;             // picture button
    std::string accessibleName;  // what the control is for (picture buttons, sliders, lists)
    std::string tooltip;
    Orientation orientation = Orientation::Horizontal;
    int minimum = 0, maximum = 100, position = 0;  // slider, progress bar
    int interval = 0;          // timer, ms; 0 stopped
    std::vector<std::string> items;  // lists; tab pages; menu items ("-" is a separator)
    bool saveDialog = false;   // file dialog
    bool multiSelect = false;  // file dialog: several files chosen at once
    std::string filter;        // file dialog: "Text (*.txt)|*.txt"
    std::string defaultExtension;
    std::string address;       // HTML view: the start page it opens when created
};

struct WindowSpec {
    std::string name;
    std::string title;
    Rect rect;                 // on the screen
    BorderStyle border = BorderStyle::Normal;
    Rgb background;
    std::string picture;       // drawn from the top-left corner, or in the middle
    bool pictureCentred = false;
    std::string icon;
    std::string sound;         // played when the window opens
    bool visible = true;
    bool draggable = false;    // dragged by its background
    Font font;                 // the controls' font unless they name their own
    std::vector<ControlSpec> controls;
    bool stayOnTop = false;    // above other windows
    bool slidesOffTop = false; // may move up past the screen's top edge, all but its bottom row
    Rgb cutColour;             // set: corner areas of the picture in this colour are cut from the outline

    const ControlSpec* find(const std::string& controlName) const;
};

}  // namespace tk
