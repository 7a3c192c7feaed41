/*
 * Checks a text in one forward pass and collects the start tags it meets. A cursor class does the
 * reading, while the main loop decides by the next characters whether a comment, an end tag, a
 * start tag or character data follows. A stack of open element names ties end tags to start tags.
 * The first problem ends the check with a message, and an empty string means success.
 */
#include "xml_check.h"

#include <cctype>

namespace kmc::console::test {
namespace {

bool name_char(char c) {
    return (std::isalnum(static_cast<unsigned char>(c)) != 0) || c == '_' || c == '-' || c == ':' ||
           c == '.';
}

class Reader {
public:
    // Keeps a reference, so the text must outlive the Reader.
    explicit Reader(const std::string& t) : t_(t) {}
    bool done() const { return i_ >= t_.size(); }
    bool at(const char* s) const {
        // compare stops at the end of the text, so a cut-off "<!-" does not match "<!--".
        return t_.compare(i_, std::char_traits<char>::length(s), s) == 0;
    }
    // The '\0' at the end equals none of the expected characters, so callers need no separate end
    // test.
    char peek() const { return done() ? '\0' : t_[i_]; }
    void skip(std::size_t n) { i_ += n; }
    void blanks() {
        while (!done() && (std::isspace(static_cast<unsigned char>(t_[i_])) != 0)) ++i_;
    }
    std::string name() {
        const std::size_t s = i_;
        while (!done() && name_char(t_[i_])) ++i_;
        return t_.substr(s, i_ - s);
    }
    // Text up to `end`, which is consumed; false when it never comes.
    bool until(const char* end, std::string& out) {
        const std::size_t e = t_.find(end, i_);
        // The position stays put on failure, so a reported offset points at the start of the
        // unclosed part.
        if (e == std::string::npos) return false;
        out = t_.substr(i_, e - i_);
        i_ = e + std::char_traits<char>::length(end);
        return true;
    }
    std::string where() const { return " at offset " + std::to_string(i_); }

private:
    const std::string& t_;
    std::size_t i_ = 0;
};

// Character data: '<' never, '&' only as a reference.
bool valid_chars(const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '<') return false;
        if (s[i] != '&') continue;
        const std::size_t semi = s.find(';', i);
        if (semi == std::string::npos) return false;
        const std::string ref = s.substr(i + 1, semi - i - 1);
        const bool named =
            ref == "amp" || ref == "lt" || ref == "gt" || ref == "quot" || ref == "apos";
        const bool numeric = ref.size() > 1 && ref[0] == '#';
        if (!named && !numeric) return false;
        // Continues after the reference: in "a &amp; b" the '&' is at 2 and the ';' at 6, so the
        // scan resumes at 7.
        i = semi;
    }
    return true;
}

}  // namespace

std::string check_xml(const std::string& text, std::vector<Element>& elements) {
    Reader r(text);
    std::vector<std::string> open;
    bool root_seen = false;
    std::string chunk;
    // Tested only at offset 0; after a leading blank, "<?xml" falls to the start tag branch and
    // fails for lack of a name.
    if (r.at("<?xml")) {
        if (!r.until("?>", chunk)) return "unterminated XML declaration";
    }
    for (;;) {
        // Blanks are skipped only outside the root; inside an element they pass through the
        // character data branch.
        if (open.empty()) r.blanks();
        if (r.done()) break;
        // The longer openings come first, since a plain '<' test would also match comments and end
        // tags.
        if (r.at("<!--")) {
            r.skip(4);
            if (!r.until("-->", chunk)) return "unterminated comment" + r.where();
        } else if (r.at("</")) {
            r.skip(2);
            const std::string n = r.name();
            r.blanks();
            if (r.peek() != '>') return "bad end tag" + r.where();
            r.skip(1);
            // Only the innermost open element may close: in "<a><b></a>" the stack ends with b, so
            // the end tag of a is refused.
            if (open.empty() || open.back() != n)
                return "end tag </" + n + "> unmatched" + r.where();
            open.pop_back();
        } else if (r.peek() == '<') {
            r.skip(1);
            if (open.empty() && root_seen) return "a second root element" + r.where();
            Element e;
            e.name = r.name();
            if (e.name.empty()) return "element without a name" + r.where();
            for (;;) {
                r.blanks();
                if (r.at("/>") || r.peek() == '>') break;
                const std::string a = r.name();
                if (a.empty()) return "bad attribute in <" + e.name + ">" + r.where();
                r.blanks();
                if (r.peek() != '=') return "attribute " + a + " without a value" + r.where();
                r.skip(1);
                r.blanks();
                const char q = r.peek();
                if (q != '"' && q != '\'') return "attribute " + a + " not quoted" + r.where();
                r.skip(1);
                std::string v;
                // The opening quote selects the closing one, so a value may contain the other
                // kind. References are checked but stored as written, not decoded.
                if (!r.until(q == '"' ? "\"" : "'", v) || !valid_chars(v))
                    return "bad value of attribute " + a + r.where();
                // emplace does not insert when the name is already present, which reveals a
                // repeated attribute.
                if (!e.attributes.emplace(a, v).second)
                    return "attribute " + a + " twice" + r.where();
            }
            root_seen = true;
            // Added at the start tag, so parents precede their children, and elements met before a
            // later error stay in the list.
            elements.push_back(e);
            if (r.at("/>")) {
                // An empty element never joins the stack, so it expects no end tag.
                r.skip(2);
            } else {
                r.skip(1);
                open.push_back(e.name);
            }
        } else {
            if (open.empty()) return "text outside the root element" + r.where();
            std::string t;
            while (!r.done() && r.peek() != '<') {
                t.push_back(r.peek());
                r.skip(1);
            }
            if (!valid_chars(t)) return "bad character data" + r.where();
        }
    }
    if (!open.empty()) return "element <" + open.back() + "> not closed";
    if (!root_seen) return "no root element";
    return "";
}

}  // namespace kmc::console::test
