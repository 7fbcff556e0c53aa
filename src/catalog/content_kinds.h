#pragma once

// Content kinds: the byte in each entry record (158) that says how the entry's content is
// stored and shown. The numbers are stored in books and must not change.
namespace qk::catalog::kind {

inline constexpr int RichText = 0;
inline constexpr int Mht = 1;
inline constexpr int Word = 2;
inline constexpr int Excel = 3;
inline constexpr int Pdf = 4;
inline constexpr int Chm = 5;
inline constexpr int Program = 6;
inline constexpr int PowerPoint = 7;
inline constexpr int Html = 10;
inline constexpr int Jpeg = 11;
inline constexpr int Gif = 12;
inline constexpr int Flash = 13;
inline constexpr int Icon = 14;
inline constexpr int Tiff = 15;
inline constexpr int Bitmap = 16;
inline constexpr int Wps = 17;
inline constexpr int Visio = 18;
inline constexpr int Djvu = 19;
inline constexpr int CadDrawing = 20;  // ".dwg"
inline constexpr int CadTemplate = 21; // ".dwt"
inline constexpr int CadExchange = 22; // ".dxf"
inline constexpr int Model3d = 23;     // ".max"
inline constexpr int Photoshop = 24;
inline constexpr int PowerPointShow = 25; // ".pps"
inline constexpr int Ceb = 26;
inline constexpr int Png = 27;
inline constexpr int Gd = 28;
inline constexpr int PlainText = 30;
inline constexpr int Docx = 42;
inline constexpr int Xlsx = 43;
inline constexpr int Pptx = 47;
// Kinds of a newer program stop here.
inline constexpr int Last = 60;

} // namespace qk::catalog::kind
