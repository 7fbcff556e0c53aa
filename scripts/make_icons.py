#!/usr/bin/env python3
"""Writes the program's own command and file-kind pictures (SVG, freedesktop names) into
src/ui/appearance/icons/ and the resource list qkbook_icons.qrc beside action_icons.cpp.
They are used where the desktop's icon theme lacks a name. Run again after changing a shape."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "src", "ui", "appearance", "icons")

HEAD = '<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">'

def page(color, glyph=""):
    g = (f'<text x="12" y="18" font-family="sans-serif" font-size="8" font-weight="bold" '
         f'text-anchor="middle" fill="#ffffff">{glyph}</text>') if glyph else ""
    return (f'<path d="M5 2.5h10l4.5 4.5v14.5H5z" fill="#fdfdfd" stroke="#7a7f87"/>'
            f'<path d="M15 2.5v4.5h4.5" fill="#e3e6ea" stroke="#7a7f87"/>'
            f'<rect x="5.5" y="12" width="13.5" height="8" rx="1" fill="{color}"/>{g}')

def folder(open_=False):
    back = '<path d="M2.5 5.5h7l2 2h10v13h-19z" fill="#e0b14a" stroke="#a87b1c"/>'
    front = ('<path d="M2.5 20.5l3-9h17l-3 9z" fill="#f6cf6a" stroke="#a87b1c"/>' if open_ else
             '<path d="M2.5 9.5h19v11h-19z" fill="#f6cf6a" stroke="#a87b1c"/>')
    return back + front

def tile(color, body):
    return (f'<rect x="2.5" y="2.5" width="19" height="19" rx="4" fill="{color}" '
            f'stroke="#00000033"/>' + body)

def glyph(text, size=11, color="#ffffff"):
    return (f'<text x="12" y="{12 + size * 0.36:.1f}" font-family="sans-serif" font-size="{size}" '
            f'font-weight="bold" text-anchor="middle" fill="{color}">{text}</text>')

def arrow(rotation, color="#2f7fd8"):
    return (f'<g transform="rotate({rotation} 12 12)"><path d="M4 12l8-8v5h8v6h-8v5z" '
            f'fill="{color}" stroke="#1d5ea8" stroke-linejoin="round"/></g>')

def stroke(d, color="#ffffff", width=2.2):
    return (f'<path d="{d}" fill="none" stroke="{color}" stroke-width="{width}" '
            f'stroke-linecap="round" stroke-linejoin="round"/>')

BLUE, GREEN, RED, ORANGE, PURPLE, GREY, TEAL = (
    "#3b82d6", "#3aa35b", "#d64545", "#e8912d", "#8a5cc7", "#6f7782", "#2aa198")
MAG = stroke("M10.5 6.5a4 4 0 1 0 0.01 0zM13.5 13.5l4 4")
PLUS = stroke("M12 7v10M7 12h10")
MINUS = stroke("M7 12h10")
CROSS = stroke("M8 8l8 8M16 8l-8 8")
CHECK = stroke("M7 12.5l3.5 3.5 6.5-8")

ICONS = {
    "qkbook-command": tile(GREY, '<circle cx="12" cy="12" r="3.5" fill="#ffffff"/>'),
    "folder": folder(), "folder-open": folder(True),
    "folder-new": folder() + '<circle cx="17.5" cy="17" r="4.5" fill="' + GREEN + '"/>' +
        stroke("M17.5 14.5v5M15 17h5", width=1.6),
    "text-x-generic": page(GREY, "T"), "text-html": page(ORANGE, "&lt;/&gt;"),
    "application-pdf": page(RED, "PDF"), "x-office-document": page(BLUE, "W"),
    "x-office-spreadsheet": page(GREEN, "X"), "x-office-presentation": page(ORANGE, "P"),
    "image-x-generic": page(TEAL, "◼"), "help-contents": page(PURPLE, "?"),
    "application-x-executable": page(GREY, "EXE"), "audio-x-generic": page(PURPLE, "♪"),
    "video-x-generic": page(RED, "▶"), "package-x-generic": page("#a0763a", "ZIP"),
    "document-new": page(GREEN, "+"), "document-open": folder(True),
    "document-save": tile(BLUE, '<rect x="7" y="5" width="10" height="5" fill="#ffffff"/>'
                          '<rect x="8" y="14" width="8" height="6" fill="#dbe8f8"/>'),
    "document-save-as": tile(BLUE, '<rect x="7" y="5" width="10" height="5" fill="#ffffff"/>'
                             + glyph("…", 9)),
    "document-send": tile(GREEN, stroke("M12 18V7M7.5 11.5L12 7l4.5 4.5")),
    "emblem-downloads": tile(GREEN, stroke("M12 6v11M7.5 12.5L12 17l4.5-4.5")),
    "document-print": tile(GREY, '<rect x="7" y="5" width="10" height="5" fill="#ffffff"/>'
                           '<rect x="5" y="10" width="14" height="6" rx="1" fill="#dde1e6"/>'
                           '<rect x="8" y="14" width="8" height="5" fill="#ffffff"/>'),
    "document-print-preview": tile(GREY, MAG), "document-page-setup": page(GREY, "A4"),
    "document-properties": tile(GREY, glyph("i", 13)),
    "edit-find": tile(BLUE, MAG), "edit-find-replace": tile(PURPLE, MAG),
    "system-search": tile(TEAL, MAG),
    "edit-cut": tile(GREY, stroke("M8 6l8 10M16 6L8 16") +
                     '<circle cx="7.5" cy="17.5" r="2" fill="none" stroke="#fff" stroke-width="1.6"/>'
                     '<circle cx="16.5" cy="17.5" r="2" fill="none" stroke="#fff" stroke-width="1.6"/>'),
    "edit-copy": tile(GREY, '<rect x="6" y="5" width="8" height="10" fill="#dde1e6"/>'
                      '<rect x="10" y="9" width="8" height="10" fill="#ffffff"/>'),
    "edit-paste": tile("#a0763a", '<rect x="7" y="7" width="10" height="12" fill="#ffffff"/>'
                       '<rect x="9.5" y="5" width="5" height="3" fill="#dde1e6"/>'),
    "edit-select-all": tile(BLUE, '<rect x="6.5" y="6.5" width="11" height="11" fill="none" '
                            'stroke="#fff" stroke-dasharray="2 1.5"/>'),
    "edit-undo": tile(BLUE, stroke("M8 9h6a4 4 0 0 1 0 8h-4M8 9l3-3M8 9l3 3")),
    "edit-redo": tile(BLUE, stroke("M16 9h-6a4 4 0 0 0 0 8h4M16 9l-3-3M16 9l-3 3")),
    "edit-delete": tile(RED, CROSS), "edit-clear": tile(ORANGE, CROSS),
    "window-close": tile(RED, CROSS), "application-exit": tile(RED, stroke("M12 5v7") +
        stroke("M8 8.5a5.5 5.5 0 1 0 8 0")),
    "user-trash": tile(GREY, '<path d="M8 8h8l-1 11h-6z" fill="#ffffff"/>' + stroke("M6.5 7.5h11", width=1.6)),
    "user-trash-full": tile(ORANGE, '<path d="M8 8h8l-1 11h-6z" fill="#ffffff"/>' +
                            stroke("M6.5 7.5h11", width=1.6) + '<circle cx="12" cy="5.5" r="1.8" fill="#fff"/>'),
    "go-previous": arrow(0), "go-next": arrow(180), "go-up": arrow(90), "go-down": arrow(270),
    "go-jump": arrow(180, ORANGE),
    "go-top": arrow(90) + stroke("M5 3.5h14", color="#1d5ea8"),
    "go-bottom": arrow(270) + stroke("M5 20.5h14", color="#1d5ea8"), "go-home": tile(BLUE, '<path d="M12 5l7 6h-2v7h-4v-4h-2v4H7v-7H5z" fill="#fff"/>'),
    "list-add": tile(GREEN, PLUS), "list-remove": tile(ORANGE, MINUS),
    "view-sort-ascending": tile(TEAL, stroke("M8 17V7M5.5 9.5L8 7l2.5 2.5M13 8h5M13 12h4M13 16h3")),
    "view-sort-descending": tile(TEAL, stroke("M8 7v10M5.5 14.5L8 17l2.5-2.5M13 8h3M13 12h4M13 16h5")),
    "view-refresh": tile(GREEN, stroke("M17 12a5 5 0 1 1-1.5-3.6M17 6v3h-3")),
    "view-fullscreen": tile(GREY, stroke("M6 10V6h4M14 6h4v4M18 14v4h-4M10 18H6v-4")),
    "view-restore": tile(GREY, stroke("M10 6v4H6M18 10h-4V6M14 18v-4h4M6 14h4v4")),
    "zoom-in": tile(BLUE, MAG + stroke("M8.5 8.5h4M10.5 6.5v4", width=1.4)),
    "zoom-out": tile(BLUE, MAG + stroke("M8.5 8.5h4", width=1.4)),
    "zoom-fit-best": tile(BLUE, stroke("M6 9V6h3M15 6h3v3M18 15v3h-3M9 18H6v-3")),
    "zoom-original": tile(BLUE, glyph("1:1", 8)),
    "bookmark-new": tile(RED, '<path d="M8 5h8v14l-4-3-4 3z" fill="#fff"/>'),
    "starred": tile(ORANGE, glyph("★", 13)), "emblem-favorite": tile(RED, glyph("♥", 13)),
    "emblem-important": tile(RED, glyph("!", 14)), "emblem-default": tile(GREEN, CHECK),
    "dialog-information": tile(BLUE, glyph("i", 14)), "emblem-documents": page(BLUE, "≡"),
    "emblem-photos": page(TEAL, "◼"), "emblem-web": tile(BLUE, glyph("@", 12)),
    "emblem-mail": tile(ORANGE, '<rect x="6" y="8" width="12" height="9" fill="#fff"/>' +
                        stroke("M6 8l6 5 6-5", color=ORANGE, width=1.4)),
    "emblem-system": tile(GREY, glyph("⚙", 13)), "task-due": tile(PURPLE, glyph("◷", 13)),
    "accessories-text-editor": tile(ORANGE, stroke("M7 17l1-4 7-7 3 3-7 7z")),
    "accessories-character-map": tile(PURPLE, glyph("拼", 11)),
    "mail-message-new": tile(BLUE, '<path d="M5 6h14v9h-8l-4 3v-3H5z" fill="#fff"/>'),
    "mail-send": tile(BLUE, '<path d="M5 11l14-6-5 14-2-6z" fill="#fff"/>'),
    "mail-attachment": tile(GREY, stroke("M15 8l-5 5a2 2 0 0 0 3 3l5-5a3.5 3.5 0 0 0-5-5l-5 5a5 5 0 0 0 7 7")),
    "insert-link": tile(BLUE, stroke("M10 14l4-4M9 11l-2 2a2.5 2.5 0 0 0 4 4l2-2M15 13l2-2a2.5 2.5 0 0 0-4-4l-2 2")),
    "insert-image": tile(TEAL, '<path d="M5 17l4-5 3 3 2-2 5 4z" fill="#fff"/><circle cx="15" cy="8" r="1.8" fill="#fff"/>'),
    "insert-object": tile(PURPLE, PLUS), "insert-text": tile(ORANGE, glyph("T", 13)),
    "media-playback-start": tile(GREEN, '<path d="M9 6.5v11l8-5.5z" fill="#fff"/>'),
    "media-playback-stop": tile(RED, '<rect x="7.5" y="7.5" width="9" height="9" fill="#fff"/>'),
    "media-playback-pause": tile(ORANGE, '<rect x="7.5" y="7" width="3" height="10" fill="#fff"/>'
                                 '<rect x="13.5" y="7" width="3" height="10" fill="#fff"/>'),
    "preferences-desktop-font": tile(GREY, glyph("A", 14)),
    "format-text-bold": tile(GREY, glyph("B", 13)), "format-text-italic": tile(GREY, glyph("I", 13)),
    "format-text-underline": tile(GREY, glyph("U", 12) + stroke("M7.5 18.5h9", width=1.4)),
    "format-text-strikethrough": tile(GREY, glyph("S", 13) + stroke("M6.5 12h11", width=1.4)),
    "format-justify-left": tile(GREY, stroke("M6 7h12M6 10h8M6 13h12M6 16h8", width=1.5)),
    "format-justify-right": tile(GREY, stroke("M6 7h12M10 10h8M6 13h12M10 16h8", width=1.5)),
    "format-justify-center": tile(GREY, stroke("M6 7h12M8 10h8M6 13h12M8 16h8", width=1.5)),
    "format-justify-fill": tile(GREY, stroke("M6 7h12M6 10h12M6 13h12M6 16h12", width=1.5)),
    "format-indent-more": tile(GREY, stroke("M10 7h8M10 10h8M10 13h8M6 16h12M6 8.5l2 1.5-2 1.5", width=1.5)),
    "preferences-color": tile("#ffffff", '<circle cx="9.5" cy="10" r="3.5" fill="#d64545"/>'
                              '<circle cx="14.5" cy="10" r="3.5" fill="#3aa35b" opacity="0.8"/>'
                              '<circle cx="12" cy="14.5" r="3.5" fill="#3b82d6" opacity="0.8"/>'),
    "preferences-desktop-theme": tile(PURPLE, '<rect x="6" y="6" width="12" height="12" rx="2" fill="#fff"/>'
                                      '<rect x="6" y="6" width="12" height="3.5" fill="#d9c8f0"/>'),
    "preferences-system": tile(GREY, glyph("⚙", 14)), "preferences-other": tile(GREY, glyph("…", 12)),
    "dialog-password": tile(ORANGE, '<rect x="7" y="11" width="10" height="7" rx="1" fill="#fff"/>' +
                            stroke("M9 11V9a3 3 0 0 1 6 0v2", width=1.6)),
    "security-medium": tile(GREEN, '<path d="M12 5l6 2v5c0 3.5-3 6-6 7-3-1-6-3.5-6-7V7z" fill="#fff"/>'),
    "system-users": tile(BLUE, '<circle cx="12" cy="9" r="3" fill="#fff"/><path d="M6 18a6 5 0 0 1 12 0z" fill="#fff"/>'),
    "system-log-out": tile(GREY, stroke("M13 7H7v10h6M11 12h8M16 9l3 3-3 3")),
    "network-server": tile(GREY, '<rect x="6" y="5" width="12" height="5" rx="1" fill="#fff"/>'
                           '<rect x="6" y="12" width="12" height="5" rx="1" fill="#fff"/>'),
    "web-browser": tile(BLUE, '<circle cx="12" cy="12" r="6" fill="none" stroke="#fff" stroke-width="1.5"/>' +
                        stroke("M6 12h12M12 6c-3 3-3 9 0 12M12 6c3 3 3 9 0 12", width=1.2)),
    "help-browser": tile(BLUE, glyph("?", 14)), "help-about": tile(BLUE, glyph("i", 14)),
    "system-file-manager": folder(), "window-new": tile(BLUE, '<rect x="6" y="7" width="12" height="10" fill="#fff"/>'
                                                       '<rect x="6" y="7" width="12" height="3" fill="#bcd6f5"/>'),
    "tools-check-spelling": tile(GREEN, CHECK),
}

def main():
    names = [line.strip() for line in open(sys.argv[1])] if len(sys.argv) > 1 else sorted(ICONS)
    missing = [n for n in names if n and n not in ICONS]
    if missing:
        sys.exit("no shape for: " + ", ".join(missing))
    os.makedirs(OUT, exist_ok=True)
    for name, body in sorted(ICONS.items()):
        with open(os.path.join(OUT, name + ".svg"), "w", encoding="utf-8") as f:
            f.write(HEAD + body + "</svg>\n")
    with open(os.path.join(OUT, "..", "qkbook_icons.qrc"), "w", encoding="utf-8") as f:
        f.write('<RCC>\n  <qresource prefix="/qkbook">\n')
        for name in sorted(ICONS):
            f.write(f'    <file>icons/{name}.svg</file>\n')
        f.write("  </qresource>\n</RCC>\n")

main()
