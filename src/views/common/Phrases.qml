pragma Singleton
import QtQuick

// Japanese has no spaces, and a label broken between any two characters splits words
// ("ダウン" / "ロード"). These helpers allow a line break only where a phrase may end: after
// punctuation or a space, and where a run of hiragana (particles, endings) gives way to a new
// word in katakana or kanji, or where kanji meet katakana. Other text is left as it is.
QtObject {
    readonly property var cjk: /[\u3000-\u30ff\u3400-\u9fff\uff00-\uffef]/

    function kind(c) {
        if (/[\u3040-\u309f]/.test(c)) return "hiragana";
        if (/[\u30a0-\u30ff\uff66-\uff9f]/.test(c)) return c === "・" ? "punct" : "katakana";
        if (/[\u3400-\u9fff]/.test(c)) return "kanji";
        if (/[\s\u3000-\u303f\uff01-\uff0f]/.test(c)) return "punct";
        return "other";
    }

    // Whether a line may break between characters a and b.
    function breakable(a, b) {
        const ka = kind(a), kb = kind(b);
        if (ka === "punct")
            return true;
        if (kb === "punct" || kb === "hiragana")
            return false;
        if (ka === "hiragana")
            return true;
        return ka === "kanji" && kb === "katakana" || ka === "katakana" && kb === "kanji";
    }

    // The text cut into the pieces that must stay on one line, in order; one piece for text
    // without Japanese.
    function phrases(text) {
        if (!cjk.test(text))
            return [text];
        const chars = Array.from(text);
        const pieces = [];
        let current = "";
        for (let i = 0; i < chars.length; ++i) {
            if (i > 0 && breakable(chars[i - 1], chars[i])) {
                pieces.push(current);
                current = "";
            }
            current += chars[i];
        }
        if (current !== "")
            pieces.push(current);
        return pieces;
    }

    // The text with word joiners inside its phrases, so that a wrapping label breaks only
    // between them.
    function keep(text) {
        if (!cjk.test(text))
            return text;
        return phrases(text).map(p => Array.from(p).join("\u2060")).join("");
    }
}
