// The store's purchase reply as any server could send it. A reply is read into records or
// refused with FormatError; the records of an accepted reply survive their own map form.

#include "base/errors.h"
#include "fuzz_check.h"
#include "shop/store_replies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<Token> tokens;
    try {
        tokens = readPurchaseReply(fuzzBytes(data, size));
    } catch (const FormatError&) {
        return 0;
    }
    for (const Token& token : tokens) {
        const Token again = Token::fromJson(token.toJson());
        FUZZ_CHECK(again == token, QString::fromStdString(token.toJson().dump()));
    }
    return 0;
}
