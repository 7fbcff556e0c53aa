#pragma once

#include <filesystem>
#include <vector>

class QWidget;

// The tool-button pictures of a book (`loadbtpicture`): BMP files named after the buttons
// ("n30.bmp" for SpeedButton30) replace the buttons' built-in pictures. A button is found by
// its component name, or by its hint among the tool bars' commands. A button whose file is
// gone gets its built-in picture back; a file that cannot be loaded is skipped.
namespace qk::ui {

class ToolButtonPictures {
public:
    explicit ToolButtonPictures(QWidget* window) : window_(window) {}

    // Folders in loading order: a later folder's file wins. Returns the number of buttons
    // that show a book picture.
    int load(const std::vector<std::filesystem::path>& folders);

private:
    QWidget* window_;
};

} // namespace qk::ui
