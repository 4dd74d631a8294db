// Preparing the installer's texts for display: telling HTML from plain text,
// turning plain text into HTML that keeps its paragraphs and blank runs, the
// document loaded into a browser, and HTML made plain for a text control.
#pragma once

#include <string>

namespace zeq {

// True when the text holds a closing tag: "</" with a ">" at most 17
// characters further on. "<br>" alone does not count.
bool LooksLikeHtml(const char* text);

// Style block first; CR LF runs of two or more pairs become one "<br>" fewer
// than the pairs, a blank after a blank becomes "&nbsp;". Nothing is escaped.
std::string PlainTextToHtml(const char* text);

// Drops tags (a style block with its content), turns "</p>" into a blank line
// and "<br>" into a line break, shrinks blank runs; in HTML mode also drops
// entities and turns line ends into blanks. Never longer than the source.
std::string HtmlToPlainText(const char* text);

// Converts a whole ANSI text to UTF-8; false when it cannot.
using AnsiToUtf8Converter = bool (*)(const std::string& ansi, std::string& utf8);

// The document loaded into the browser. With `utf8` the head declares the
// charset, and the text is converted by `toUtf8` (null: the text already is
// UTF-8) and preceded by a byte order mark; when the conversion fails the
// charset name is spoiled so that the browser falls back to its default.
std::string BuildHtmlDocument(const char* text, bool utf8, AnsiToUtf8Converter toUtf8 = nullptr);

}  // namespace zeq
