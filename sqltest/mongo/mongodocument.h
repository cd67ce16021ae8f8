// MongoDocument: one BSON document, owned (bson_t on the heap, made at the
// first append), move-only.
// The workers build their documents with it; JSON text becomes BSON through
// FromJson. MongoArrayBuilder collects documents as the elements of a BSON
// array. Neither is shared between threads.
#pragma once

#include <bson/bson.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace ZSQLTEST
{
class MongoDocument
{
public:
    MongoDocument();
    // The moved-from document is left empty.
    MongoDocument(MongoDocument&& irOther) noexcept;
    MongoDocument& operator=(MongoDocument&& irOther) noexcept;
    MongoDocument(const MongoDocument&) = delete;
    MongoDocument& operator=(const MongoDocument&) = delete;
    ~MongoDocument();

    // Parses one JSON object (the driver's extended JSON); throws MongoError
    // with the parser's text when the text is no such object.
    static MongoDocument FromJson(const std::string& irJson);

    void AppendInt32(std::string_view iKey, std::int32_t iValue);
    void AppendString(std::string_view iKey, std::string_view iValue);
    void AppendBool(std::string_view iKey, bool iValue);
    // JavaScript code (the BSON code type), as server-side scripts are sent.
    void AppendCode(std::string_view iKey, const std::string& irCode);
    void AppendDocument(std::string_view iKey, const MongoDocument& irDocument);
    void AppendArray(std::string_view iKey, const MongoDocument& irArray);
    // Appends every element of irOther, in its order.
    void AppendElementsOf(const MongoDocument& irOther);

    // Never null: a document without elements gives an empty bson_t.
    const bson_t* Get() const;
    std::uint32_t GetElementCount() const;
    // Canonical extended JSON, for messages and tests.
    std::string ToJson() const;

private:
    explicit MongoDocument(bson_t* ipDocument) : mpDocument(ipDocument) {}
    bson_t* Writable();

    // Null until the first append, and after a move.
    bson_t* mpDocument;
};

class MongoArrayBuilder
{
public:
    void AppendDocument(const MongoDocument& irElement);
    // The array so far, as the document with the keys "0", "1", ...
    const MongoDocument& GetArray() const { return mArray; }

private:
    MongoDocument mArray;
    std::uint32_t mCount = 0;
};
}  // namespace ZSQLTEST
