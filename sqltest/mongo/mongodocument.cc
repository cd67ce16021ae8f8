#include "sqltest/mongo/mongodocument.h"

#include "sqltest/mongo/mongoerror.h"

namespace ZSQLTEST
{
namespace
{
int KeyLength(std::string_view iKey)
{
    return static_cast<int>(iKey.size());
}

void Check(bool iAppended)
{
    // The only reason bson_append_* fails is a document beyond the BSON limit.
    if (!iAppended) throw MongoError("document too large for BSON");
}
}  // namespace

MongoDocument::MongoDocument() : mpDocument(NULL) {}

MongoDocument::MongoDocument(MongoDocument&& irOther) noexcept : mpDocument(irOther.mpDocument)
{
    irOther.mpDocument = NULL;
}

MongoDocument& MongoDocument::operator=(MongoDocument&& irOther) noexcept
{
    if (this != &irOther)
    {
        if (mpDocument) bson_destroy(mpDocument);
        mpDocument = irOther.mpDocument;
        irOther.mpDocument = NULL;
    }
    return *this;
}

MongoDocument::~MongoDocument()
{
    if (mpDocument) bson_destroy(mpDocument);
}

const bson_t* MongoDocument::Get() const
{
    // Read-only, so one shared empty document serves every thread.
    static const bson_t sEmpty = BSON_INITIALIZER;
    return mpDocument ? mpDocument : &sEmpty;
}

bson_t* MongoDocument::Writable()
{
    if (mpDocument == NULL) mpDocument = bson_new();
    return mpDocument;
}

MongoDocument MongoDocument::FromJson(const std::string& irJson)
{
    bson_error_t lError;
    bson_t* lpDocument = bson_new_from_json(reinterpret_cast<const std::uint8_t*>(irJson.data()),
                                            static_cast<ssize_t>(irJson.size()), &lError);
    if (lpDocument == NULL) throw MongoError(std::string("invalid JSON document: ") + lError.message);
    return MongoDocument(lpDocument);
}

void MongoDocument::AppendInt32(std::string_view iKey, std::int32_t iValue)
{
    Check(bson_append_int32(Writable(), iKey.data(), KeyLength(iKey), iValue));
}

void MongoDocument::AppendString(std::string_view iKey, std::string_view iValue)
{
    Check(bson_append_utf8(Writable(), iKey.data(), KeyLength(iKey), iValue.data(), static_cast<int>(iValue.size())));
}

void MongoDocument::AppendBool(std::string_view iKey, bool iValue)
{
    Check(bson_append_bool(Writable(), iKey.data(), KeyLength(iKey), iValue));
}

void MongoDocument::AppendCode(std::string_view iKey, const std::string& irCode)
{
    // bson_append_code takes a zero-terminated text; a zero byte inside the
    // script would cut it short, so such a script is refused.
    if (irCode.find('\0') != std::string::npos) throw MongoError("script text holds a zero byte");
    Check(bson_append_code(Writable(), iKey.data(), KeyLength(iKey), irCode.c_str()));
}

void MongoDocument::AppendDocument(std::string_view iKey, const MongoDocument& irDocument)
{
    Check(bson_append_document(Writable(), iKey.data(), KeyLength(iKey), irDocument.Get()));
}

void MongoDocument::AppendArray(std::string_view iKey, const MongoDocument& irArray)
{
    Check(bson_append_array(Writable(), iKey.data(), KeyLength(iKey), irArray.Get()));
}

void MongoDocument::AppendElementsOf(const MongoDocument& irOther)
{
    Check(bson_concat(Writable(), irOther.Get()));
}

std::uint32_t MongoDocument::GetElementCount() const
{
    return bson_count_keys(Get());
}

std::string MongoDocument::ToJson() const
{
    char* lpJson = bson_as_canonical_extended_json(Get(), NULL);
    if (lpJson == NULL) return std::string();
    std::string lJson(lpJson);
    bson_free(lpJson);
    return lJson;
}

void MongoArrayBuilder::AppendDocument(const MongoDocument& irElement)
{
    char lKeyBuffer[16];
    const char* lpcKey = NULL;
    std::size_t lKeyLength = bson_uint32_to_string(mCount, &lpcKey, lKeyBuffer, sizeof lKeyBuffer);
    mArray.AppendDocument(std::string_view(lpcKey, lKeyLength), irElement);
    ++mCount;
}
}  // namespace ZSQLTEST
