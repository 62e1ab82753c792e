// The one rule by which names and paths that others wrote are shown where a terminal would obey
// what they hold (TextoVisible.h).

#include <gtest/gtest.h>

#include <string>

#include "CodificacionIni.h"
#include "TextoVisible.h"

namespace {

TEST(TextoVisible, UnaReglaParaCadaCaracterQueUnTerminalObedece) {
    const struct {
        std::string texto;
        std::string visible;  // textoVisible
        std::string tsv;      // escribirTextoVisible with the backslash doubled
    } casos[] = {
        {"Web de Ana", "Web de Ana", "Web de Ana"},
        {"A\x1b[2J\x1b]0;pwn\x07" "B", "A\\e[2J\\e]0;pwn\\x07B", "A\\e[2J\\e]0;pwn\\x07B"},
        {"\t\n\r", "\\t\\n\\r", "\\t\\n\\r"},
        {std::string("\0\x01\x1f\x7f", 4), "\\x00\\x01\\x1f\\x7f", "\\x00\\x01\\x1f\\x7f"},
        {"C:\\datos\\e", "C:\\datos\\e", "C:\\\\datos\\\\e"},  // a backslash stays, but in TSV
        // C1 controls: U+0080, U+009B (CSI), U+009F; U+00A0 is the first character after them.
        {"\xc2\x80\xc2\x9b\xc2\x9f\xc2\xa0", "\\u0080\\u009b\\u009f\xc2\xa0", "\\u0080\\u009b\\u009f\xc2\xa0"},
        // The line and paragraph separators, the embeddings and overrides, the isolates; the
        // characters around them, and the right-to-left mark, are shown as they are.
        {"\xe2\x80\xa7\xe2\x80\xa8\xe2\x80\xa9\xe2\x80\xaa\xe2\x80\xae\xe2\x80\xaf",
         "\xe2\x80\xa7\\u2028\\u2029\\u202a\\u202e\xe2\x80\xaf", "\xe2\x80\xa7\\u2028\\u2029\\u202a\\u202e\xe2\x80\xaf"},
        {"\xe2\x81\xa5\xe2\x81\xa6\xe2\x81\xa9\xe2\x81\xaa\xe2\x80\x8f",
         "\xe2\x81\xa5\\u2066\\u2069\xe2\x81\xaa\xe2\x80\x8f", "\xe2\x81\xa5\\u2066\\u2069\xe2\x81\xaa\xe2\x80\x8f"},
        {"año € 𝄞", "año € 𝄞", "año € 𝄞"},
        // Bytes that are not UTF-8, each shown as itself: stray, overlong, a surrogate, beyond
        // U+10FFFF, cut short at the end.
        {"caf\xe9", "caf\\xe9", "caf\\xe9"},
        {"\xc0\xaf", "\\xc0\\xaf", "\\xc0\\xaf"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80", "\\xed\\xa0\\x80"},
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80", "\\xf4\\x90\\x80\\x80"},
        {"a\xe2\x80", "a\\xe2\\x80", "a\\xe2\\x80"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.visible);
        EXPECT_EQ(textoVisible(c.texto), c.visible);
        std::string tsv(kVisiblePorByte * c.texto.size(), '\0');
        tsv.resize(static_cast<std::size_t>(escribirTextoVisible(tsv.data(), c.texto, true) - tsv.data()));
        EXPECT_EQ(tsv, c.tsv);
        EXPECT_TRUE(esUtf8Valido(c.visible));
        EXPECT_EQ(textoVisible(c.visible), c.visible) << "an escaped text is shown as it is";
    }
    EXPECT_EQ(lineasVisibles("uno\x1b\ndos\r\n"), "uno\\e\ndos\\r\n");
    // The most that a byte takes: a control or a byte that is not UTF-8 written \xHH.
    EXPECT_EQ(textoVisible(std::string(10, '\x07')).size(), kVisiblePorByte * 10);
}

}  // namespace
