/* Checks the MongoDB test server through the MongoDB C driver, the way the
 * load tester uses it.
 * Usage: selftest PORT_OLD PORT_CURRENT PORT_CLOSE_AFTER_3 PORT_CLOSE_ALL_AFTER_2 PORT_FREEZE_AFTER_2
 * (the second server runs with --modern, the first with --eval-timeout 300).
 * Prints one line per check and "N passed, N failed"; exits 1 on a failure. */

#include <arpa/inet.h>
#include <errno.h>
#include <mongoc/mongoc.h>
#include <netinet/in.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

/* Only check() changes these two counters; main prints them and derives the exit status from the
   second. */
static int passed;
static int failed;

/* Counts and prints one result and hands ok back. The detail is formatted only on a failure, but C
   evaluates its arguments on each call, so they must be valid expressions after a success too, as
   in the callers' "found ? ... : ..." forms. */
static bool check(bool ok, const char* name, const char* detail_format, ...)
{
    if (ok)
    {
        passed++;
        printf("ok   %s\n", name);
    }
    else
    {
        failed++;
        /* A longer detail is cut at the buffer's end; without a format the detail stays empty. */
        char detail[1024] = "";
        if (detail_format)
        {
            va_list args;
            va_start(args, detail_format);
            vsnprintf(detail, sizeof detail, detail_format, args);
            va_end(args);
        }
        printf("FAIL %s: %s\n", name, detail);
    }
    return ok;
}

/* Prints an observation that counts neither as passed nor as failed, for behaviour that is up to
   the driver. */
static void note(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printf("note ");
    vprintf(format, args);
    printf("\n");
    va_end(args);
}

/* The options are appended to a query string that has already begun, so each one must start with
   "&". The caller destroys the client. */
static mongoc_client_t* connect_with(const char* port, const char* options)
{
    char uri[256];
    snprintf(uri, sizeof uri, "mongodb://127.0.0.1:%s/?serverSelectionTimeoutMS=3000&appname=selftest%s", port,
             options);
    /* This only parses the address: the driver connects with the first operation, so a server that
       is down shows up there, within the 3 seconds set above. */
    return mongoc_client_new(uri);
}

static mongoc_client_t* connect_to(const char* port)
{
    return connect_with(port, "");
}

/* Sends the command once. The driver does not retry generic commands, so a connection closed by
   the server reaches the caller as a failure, which the close and freeze checks rely on. */
static bool ping(mongoc_client_t* client, bson_error_t* error)
{
    bson_t* command = BCON_NEW("ping", BCON_INT32(1));
    bool ok = mongoc_client_command_simple(client, "admin", command, NULL, NULL, error);
    bson_destroy(command);
    return ok;
}

/* Gives -1 for a missing key, so a check for 0 also proves that the server sent the field. */
static int64_t reply_int(const bson_t* reply, const char* key)
{
    bson_iter_t iter;
    return bson_iter_init_find(&iter, reply, key) ? bson_iter_as_int64(&iter) : -1;
}

/* The first document matching `filter`, or NULL; the caller destroys it. */
static bson_t* find_one(mongoc_collection_t* coll, const bson_t* filter)
{
    /* A failed query also ends in NULL, so callers cannot tell it from a document that is not
       there. */
    mongoc_cursor_t* cursor = mongoc_collection_find_with_opts(coll, filter, NULL, NULL);
    const bson_t* doc;
    bson_t* copy = NULL;
    /* The loop runs to the end although only the first document is kept, so the cursor is drained.
       Each document belongs to the cursor and lasts until the next step, hence the copy. */
    while (mongoc_cursor_next(cursor, &doc))
    {
        if (!copy) copy = bson_copy(doc);
    }
    mongoc_cursor_destroy(cursor);
    return copy;
}

/* Accepts NULL, so a result of find_one can be passed on unchecked. */
static bool has_type(const bson_t* doc, const char* key, bson_type_t type)
{
    bson_iter_t iter;
    return doc && bson_iter_init_find(&iter, doc, key) && bson_iter_type(&iter) == type;
}

/* Gives "" for a NULL document, a missing key or a value that is not a string. Otherwise the text
   lies inside the document and must be used before that is destroyed. */
static const char* utf8_of(const bson_t* doc, const char* key)
{
    bson_iter_t iter;
    if (!doc || !bson_iter_init_find(&iter, doc, key) || !BSON_ITER_HOLDS_UTF8(&iter)) return "";
    return bson_iter_utf8(&iter, NULL);
}

/* Needs no running server, since only the parsing of the address is tested. */
static void check_bare_address(const char* port)
{
    char address[64];
    snprintf(address, sizeof address, "127.0.0.1:%s", port);
    bson_error_t error;
    mongoc_uri_t* uri = mongoc_uri_new_with_error(address, &error);
    check(uri == NULL, "a bare host:port is refused by mongoc_uri_new (the program must add mongodb://)",
          "the driver accepted \"%s\"", address);
    if (!uri) note("driver message for \"%s\": %s", address, error.message);
    /* In the expected case uri is NULL, which this function accepts. */
    mongoc_uri_destroy(uri);
}

/* Needs a server on which the collection does not exist yet, and leaves documents behind for
   check_replace_update_find: the _ids 0 to 3, 10, 20 and 21. */
static void check_counts_and_inserts(mongoc_client_t* client)
{
    mongoc_collection_t* coll = mongoc_client_get_collection(client, "kestrum_selftest", "docs");
    bson_error_t error;
    bson_t reply;

    bool dropped = mongoc_collection_drop(coll, &error);
    check(!dropped && error.code == 26 && strstr(error.message, "ns not found"),
          "drop of a missing collection fails with code 26 \"ns not found\"", "dropped=%d code=%u %s", dropped,
          error.code, error.message);

    /* The driver reports a failed count as -1, so 0 really means an empty collection. */
    int64_t n = mongoc_collection_estimated_document_count(coll, NULL, NULL, NULL, &error);
    check(n == 0, "estimated count of an empty collection is 0", "got %lld: %s", (long long)n, error.message);

    /* BCON takes the plain strings "[" and "{" as structure, which makes "data" an array holding
       one subdocument; the BCON_UTF8 arguments are values. */
    bson_t* doc = BCON_NEW("_id", BCON_INT32(0), "data", "[", "{", "name", BCON_UTF8("n0"), "category", BCON_UTF8("c"),
                           "id", BCON_UTF8("1"), "created_time", BCON_UTF8("t"), "}", "]");
    check(mongoc_collection_insert_one(coll, doc, NULL, NULL, &error), "insert_one", "%s", error.message);
    bson_destroy(doc);

    bson_t* docs[3];
    for (int i = 0; i < 3; i++) docs[i] = BCON_NEW("_id", BCON_INT32(i + 1), "v", BCON_INT32(i));
    /* The driver fills in the reply whether or not the insert succeeds, so it is destroyed after
       either outcome. */
    bool ok = mongoc_collection_insert_many(coll, (const bson_t**)docs, 3, NULL, &reply, &error);
    check(ok && reply_int(&reply, "insertedCount") == 3, "insert_many of 3 documents in one call", "%s", error.message);
    bson_destroy(&reply);
    for (int i = 0; i < 3; i++) bson_destroy(docs[i]);

    n = mongoc_collection_estimated_document_count(coll, NULL, NULL, NULL, &error);
    /* One document from insert_one and three from insert_many. */
    check(n == 4, "estimated count (count command) is 4", "got %lld: %s", (long long)n, error.message);

    /* Of the _ids 0 to 3, only 2 and 3 match. */
    bson_t* filter = BCON_NEW("_id", "{", "$gte", BCON_INT32(2), "}");
    n = mongoc_collection_count_documents(coll, filter, NULL, NULL, NULL, &error);
    check(n == 2, "count_documents (aggregate) with a filter is 2", "got %lld: %s", (long long)n, error.message);
    bson_destroy(filter);
    /* The empty filter is a temporary that owns no heap memory, so there is nothing to destroy. */
    n = mongoc_collection_count_documents(coll, &(bson_t)BSON_INITIALIZER, NULL, NULL, NULL, &error);
    check(n == 4, "count_documents without filter is 4", "got %lld: %s", (long long)n, error.message);

    doc = BCON_NEW("_id", BCON_INT32(0));
    ok = mongoc_collection_insert_one(coll, doc, NULL, &reply, &error);
    /* The whole text is compared, so the server's spelling of the collection, index and key must
       match exactly. */
    const char* expected =
        "E11000 duplicate key error collection: kestrum_selftest.docs index: _id_ dup key: { _id: 0 }";
    check(!ok && error.code == 11000 && strcmp(error.message, expected) == 0,
          "duplicate _id: error code 11000 and the server's E11000 message", "ok=%d code=%u \"%s\"", ok, error.code,
          error.message);
    bson_iter_t iter;
    /* The dotted path goes into arrays by index: "0" is the first write error. */
    check(bson_iter_init(&iter, &reply) && bson_iter_find_descendant(&iter, "writeErrors.0.code", &iter) &&
              bson_iter_as_int64(&iter) == 11000,
          "duplicate _id: the reply's writeErrors carry code 11000", "reply has no such write error");
    bson_destroy(&reply);
    bson_destroy(doc);

    /* The taken _id is in the middle: 10 is stored, 1 is refused and 11 must not be tried, which
       gives an insertedCount of 1. */
    bson_t* batch[3] = {BCON_NEW("_id", BCON_INT32(10)), BCON_NEW("_id", BCON_INT32(1)),
                        BCON_NEW("_id", BCON_INT32(11))};
    ok = mongoc_collection_insert_many(coll, (const bson_t**)batch, 3, NULL, &reply, &error);
    n = reply_int(&reply, "insertedCount");
    bson_destroy(&reply);
    bson_t* eleven = BCON_NEW("_id", BCON_INT32(11));
    /* Looks for the last document itself, so the check does not depend on the reported count
       alone. */
    bson_t* found = find_one(coll, eleven);
    check(!ok && error.code == 11000 && n == 1 && !found, "ordered insert_many stops at the duplicate",
          "ok=%d code=%u inserted=%lld later document %s", ok, error.code, (long long)n, found ? "stored" : "absent");
    bson_destroy(found);
    bson_destroy(eleven);
    for (int i = 0; i < 3; i++) bson_destroy(batch[i]);

    /* The same pattern without order: 20 and 21 are both stored around the refused 1, so the count
       is 2. */
    bson_t* unordered[3] = {BCON_NEW("_id", BCON_INT32(20)), BCON_NEW("_id", BCON_INT32(1)),
                            BCON_NEW("_id", BCON_INT32(21))};
    bson_t* opts = BCON_NEW("ordered", BCON_BOOL(false));
    ok = mongoc_collection_insert_many(coll, (const bson_t**)unordered, 3, opts, &reply, &error);
    n = reply_int(&reply, "insertedCount");
    check(!ok && n == 2, "unordered insert_many goes on after the duplicate", "ok=%d inserted=%lld", ok, (long long)n);
    bson_destroy(&reply);
    bson_destroy(opts);
    for (int i = 0; i < 3; i++) bson_destroy(unordered[i]);

    mongoc_collection_destroy(coll);
}

/* Works on the collection that check_counts_and_inserts left behind; the _ids 1, 2 and 3 must be
   there. */
static void check_replace_update_find(mongoc_client_t* client)
{
    mongoc_collection_t* coll = mongoc_client_get_collection(client, "kestrum_selftest", "docs");
    bson_error_t error;
    bson_t reply;

    bson_t* selector = BCON_NEW("_id", BCON_INT32(1));
    /* The type of "v" changes from int32 to string, so finding "new" later shows that the document
       was really replaced. */
    bson_t* replacement = BCON_NEW("_id", BCON_INT32(1), "v", BCON_UTF8("new"), "NumOfDoc", BCON_INT32(4));
    bool ok = mongoc_collection_replace_one(coll, selector, replacement, NULL, &reply, &error);
    check(ok && reply_int(&reply, "matchedCount") == 1 && reply_int(&reply, "modifiedCount") == 1,
          "replace_one of an existing document", "%s", error.message);
    bson_destroy(&reply);

    bson_t* found = find_one(coll, selector);
    check(found && strcmp(utf8_of(found, "v"), "new") == 0 && has_type(found, "_id", BSON_TYPE_INT32) &&
              has_type(found, "NumOfDoc", BSON_TYPE_INT32),
          "find by _id drains the cursor and gets the replacement with its int32 types", "got %s",
          found ? bson_as_relaxed_extended_json(found, NULL) : "nothing");
    bson_destroy(found);
    bson_destroy(selector);
    bson_destroy(replacement);

    /* No document has this _id. The reply must say matchedCount 0, and the search afterwards
       proves that nothing was created. */
    selector = BCON_NEW("_id", BCON_INT32(999));
    replacement = BCON_NEW("_id", BCON_INT32(999), "v", BCON_INT32(1));
    ok = mongoc_collection_replace_one(coll, selector, replacement, NULL, &reply, &error);
    found = find_one(coll, selector);
    check(ok && reply_int(&reply, "matchedCount") == 0 && !found,
          "replace_one without upsert leaves a missing document", "%s", error.message);
    bson_destroy(found);
    bson_destroy(&reply);
    bson_destroy(selector);
    bson_destroy(replacement);

    /* The _id is a string, not the number 175, and the type checks below make sure that the server
       keeps it so. */
    selector = BCON_NEW("_id", BCON_UTF8("175"));
    replacement = BCON_NEW("_id", BCON_UTF8("175"), "v", BCON_INT32(1));
    bson_t* upsert = BCON_NEW("upsert", BCON_BOOL(true));
    ok = mongoc_collection_replace_one(coll, selector, replacement, upsert, &reply, &error);
    bson_iter_t iter;
    check(ok && reply_int(&reply, "upsertedCount") == 1 && bson_iter_init_find(&iter, &reply, "upsertedId") &&
              BSON_ITER_HOLDS_UTF8(&iter) && strcmp(bson_iter_utf8(&iter, NULL), "175") == 0,
          "replace_one with upsert inserts under the string _id", "%s", error.message);
    bson_destroy(&reply);
    bson_destroy(replacement);

    /* This replacement has no _id. The document exists now, so the same upsert option must lead to
       a match and not to a second insert. */
    replacement = BCON_NEW("v", BCON_INT32(2));
    ok = mongoc_collection_replace_one(coll, selector, replacement, upsert, &reply, &error);
    found = find_one(coll, selector);
    check(ok && reply_int(&reply, "matchedCount") == 1 && reply_int(&reply, "upsertedCount") == 0 && found &&
              has_type(found, "_id", BSON_TYPE_UTF8),
          "replace_one with upsert of an existing _id replaces it and keeps the _id", "%s", error.message);
    bson_destroy(found);
    bson_destroy(&reply);
    bson_destroy(replacement);
    bson_destroy(selector);

    /* Here neither a document nor an _id in the replacement exists, so the selector is the only
       source of the _id. */
    selector = BCON_NEW("_id", BCON_UTF8("u2"));
    replacement = BCON_NEW("v", BCON_INT32(3));
    /* No reply is asked for, so there is none to destroy. */
    ok = mongoc_collection_replace_one(coll, selector, replacement, upsert, NULL, &error);
    found = find_one(coll, selector);
    check(ok && found && strcmp(utf8_of(found, "_id"), "u2") == 0,
          "an upserted replacement without _id takes the query's _id", "%s", error.message);
    bson_destroy(found);
    bson_destroy(replacement);
    bson_destroy(selector);
    bson_destroy(upsert);

    /* Document 2 holds only _id and v up to now, so both operators create their field. */
    selector = BCON_NEW("_id", BCON_INT32(2));
    bson_t* update = BCON_NEW("$set", "{", "s", BCON_UTF8("x"), "}", "$inc", "{", "k", BCON_INT32(5), "}");
    ok = mongoc_collection_update_one(coll, selector, update, NULL, &reply, &error);
    found = find_one(coll, selector);
    check(ok && reply_int(&reply, "modifiedCount") == 1 && found && strcmp(utf8_of(found, "s"), "x") == 0,
          "update_one with $set and $inc", "%s", error.message);
    bson_destroy(found);
    bson_destroy(&reply);
    bson_destroy(update);
    bson_destroy(selector);

    selector = BCON_NEW("_id", BCON_INT32(3));
    ok = mongoc_collection_delete_one(coll, selector, NULL, &reply, &error);
    check(ok && reply_int(&reply, "deletedCount") == 1, "delete_one", "%s", error.message);
    bson_destroy(&reply);
    bson_destroy(selector);

    /* With w:0 the server sends no answer, so ok only says that the message went out. The find
       that follows uses the same client and thereby shows that the insert was carried out. */
    bson_t* doc = BCON_NEW("_id", BCON_UTF8("w0"));
    bson_t* w0 = BCON_NEW("writeConcern", "{", "w", BCON_INT32(0), "}");
    ok = mongoc_collection_insert_one(coll, doc, w0, NULL, &error);
    found = find_one(coll, doc);
    check(ok && found, "unacknowledged insert (moreToCome) is stored", "%s", error.message);
    bson_destroy(found);
    bson_destroy(w0);
    bson_destroy(doc);

    mongoc_collection_destroy(coll);
}

/* Uses a collection of its own and drops it at the end, so the counts of the other checks are not
   affected. */
static void check_cursors(mongoc_client_t* client)
{
    mongoc_collection_t* coll = mongoc_client_get_collection(client, "kestrum_selftest", "big");
    bson_error_t error;
    /* An enum constant is a constant expression in C, which gives docs a fixed size. */
    enum
    {
        COUNT = 250
    };
    bson_t* docs[COUNT];
    for (int i = 0; i < COUNT; i++) docs[i] = BCON_NEW("_id", BCON_INT32(i), "i", BCON_INT32(i), "pad", BCON_UTF8("x"));
    bool ok = mongoc_collection_insert_many(coll, (const bson_t**)docs, COUNT, NULL, NULL, &error);
    check(ok, "insert_many of 250 documents", "%s", error.message);
    for (int i = 0; i < COUNT; i++) bson_destroy(docs[i]);

    /* At ten documents a batch, 250 of them take 25 batches: the first comes with the find and the
       others through getMore. */
    bson_t* opts = BCON_NEW("batchSize", BCON_INT32(10));
    mongoc_cursor_t* cursor = mongoc_collection_find_with_opts(coll, &(bson_t)BSON_INITIALIZER, opts, NULL);
    const bson_t* doc;
    int seen = 0;
    /* No sort is requested, so this also expects the server to return the documents in the order
       of insertion. */
    bool in_order = true;
    while (mongoc_cursor_next(cursor, &doc))
    {
        bson_iter_t iter;
        if (!bson_iter_init_find(&iter, doc, "_id") || bson_iter_int32(&iter) != seen) in_order = false;
        seen++;
    }
    /* mongoc_cursor_next returns false at the end as well as on an error; only this call tells the
       two apart. */
    ok = !mongoc_cursor_error(cursor, &error);
    check(ok && seen == COUNT && in_order, "find with batchSize 10 reads all 250 documents through getMore",
          "read %d, in order %d: %s", seen, in_order, ok ? "" : error.message);
    mongoc_cursor_destroy(cursor);
    bson_destroy(opts);

    /* Sorted downwards with a limit of 5, the values of "i" run from 249 to 245. Since _id is
       switched off, each document must have exactly one key. */
    opts = BCON_NEW("sort", "{", "_id", BCON_INT32(-1), "}", "limit", BCON_INT64(5), "projection", "{", "_id",
                    BCON_INT32(0), "i", BCON_INT32(1), "}");
    cursor = mongoc_collection_find_with_opts(coll, &(bson_t)BSON_INITIALIZER, opts, NULL);
    int expected = COUNT - 1;
    bool shaped = true;
    seen = 0;
    while (mongoc_cursor_next(cursor, &doc))
    {
        bson_iter_t iter;
        /* expected goes down only when the first two conditions pass, because of the short
           circuit; by then shaped is false anyway. */
        if (bson_count_keys(doc) != 1 || !bson_iter_init_find(&iter, doc, "i") || bson_iter_int32(&iter) != expected--)
            shaped = false;
        seen++;
    }
    check(!mongoc_cursor_error(cursor, &error) && seen == 5 && shaped, "find with sort, limit and projection",
          "read %d, as expected %d", seen, shaped);
    mongoc_cursor_destroy(cursor);
    bson_destroy(opts);

    check(mongoc_collection_drop(coll, &error), "drop of an existing collection", "%s", error.message);
    /* Counting right after the drop shows that the documents went with the collection. */
    int64_t n = mongoc_collection_estimated_document_count(coll, NULL, NULL, NULL, &error);
    check(n == 0, "a dropped collection counts 0", "got %lld", (long long)n);
    mongoc_collection_destroy(coll);
}

/* Takes over the command and destroys it, so callers can build it within the call. The reply stays
   with the caller, who destroys it whether the command succeeded or not. */
static bool run_eval(mongoc_client_t* client, const char* db_name, bson_t* command, bson_t* reply, bson_error_t* error)
{
    mongoc_database_t* db = mongoc_client_get_database(client, db_name);
    bool ok = mongoc_database_command_simple(db, command, NULL, reply, error);
    mongoc_database_destroy(db);
    bson_destroy(command);
    return ok;
}

/* Expects the collections "c" and "js" to be empty at the start, and its later steps need the
   documents of the earlier ones. Each script runs on the server, and its effect is then read back
   with an ordinary find or from the reply's "retval". */
static void check_eval(mongoc_client_t* client)
{
    bson_error_t error;
    bson_t reply;
    bool ok =
        run_eval(client, "kestrum_selftest", BCON_NEW("$eval", BCON_UTF8("db.c.insert({_id:1,a:2})")), &reply, &error);
    bson_destroy(&reply);
    mongoc_collection_t* coll = mongoc_client_get_collection(client, "kestrum_selftest", "c");
    bson_t* selector = BCON_NEW("_id", BCON_INT32(1));
    bson_t* found = find_one(coll, selector);
    bson_iter_t iter;
    check(ok && found && bson_iter_init_find(&iter, found, "a") && bson_iter_as_int64(&iter) == 2,
          "$eval of db.c.insert({_id:1,a:2}) stores the document", "%s", ok ? "not found" : error.message);
    bson_destroy(found);
    bson_destroy(selector);
    mongoc_collection_destroy(coll);

    const char* script =
        "db.js.insert({_id:0,\"data\":[{\"name\":\"n\",\"category\":\"c\",\"id\":\"7\","
        "\"created_time\":\"2015-01-01\"}]})";
    ok = run_eval(client, "kestrum_selftest", BCON_NEW("$eval", BCON_UTF8(script)), &reply, &error);
    bson_destroy(&reply);
    coll = mongoc_client_get_collection(client, "kestrum_selftest", "js");
    selector = BCON_NEW("_id", BCON_INT32(0));
    found = find_one(coll, selector);
    /* Array elements are keyed by their index, so this reaches the id of the first entry in
       "data". It must have stayed a string although its content is a number. */
    check(ok && found && bson_iter_init(&iter, found) && bson_iter_find_descendant(&iter, "data.0.id", &iter) &&
              BSON_ITER_HOLDS_UTF8(&iter),
          "$eval of a test-data insert script", "%s", ok ? "not found" : error.message);
    bson_destroy(found);
    bson_destroy(selector);
    mongoc_collection_destroy(coll);

    /* As on servers before 4.2, the command succeeds and the script's
     * WriteResult carries the refusal. */
    ok = run_eval(client, "kestrum_selftest", BCON_NEW("$eval", BCON_UTF8(script)), &reply, &error);
    bson_iter_t message;
    /* The short circuit matters: message is set only once the path has been found, and only then
       may it be read as a string. */
    bool write_error =
        ok && bson_iter_init(&iter, &reply) && bson_iter_find_descendant(&iter, "retval.writeError.errmsg", &message) &&
        BSON_ITER_HOLDS_UTF8(&message) &&
        strstr(bson_iter_utf8(&message, NULL), "E11000 duplicate key error collection: kestrum_selftest.js") != NULL;
    bson_iter_t inserted;
    /* A second iterator starts again at the top of the reply, because the first one has already
       moved forward. */
    write_error = write_error && bson_iter_init(&inserted, &reply) &&
                  bson_iter_find_descendant(&inserted, "retval.nInserted", &inserted) &&
                  bson_iter_as_int64(&inserted) == 0;
    check(write_error, "$eval inserting a taken _id succeeds with an E11000 writeError and nInserted 0", "ok=%d \"%s\"",
          ok, error.message);
    bson_destroy(&reply);

    /* The collection holds _id 0 by now: 5 is inserted, 0 is refused and 6 is not tried, so
       nInserted is 1. For an array the errors come in the list "writeErrors", not in the single
       "writeError" seen above. */
    ok = run_eval(client, "kestrum_selftest", BCON_NEW("$eval", BCON_UTF8("db.js.insert([{_id:5},{_id:0},{_id:6}])")),
                  &reply, &error);
    write_error =
        ok && bson_iter_init(&iter, &reply) &&
        bson_iter_find_descendant(&iter, "retval.writeErrors.0.errmsg", &message) && BSON_ITER_HOLDS_UTF8(&message) &&
        strstr(bson_iter_utf8(&message, NULL), "E11000") != NULL && bson_iter_init(&inserted, &reply) &&
        bson_iter_find_descendant(&inserted, "retval.nInserted", &inserted) && bson_iter_as_int64(&inserted) == 1;
    check(write_error, "$eval inserting an array stops at the taken _id with writeErrors", "ok=%d \"%s\"", ok,
          error.message);
    bson_destroy(&reply);

    ok = run_eval(client, "kestrum_selftest",
                  BCON_NEW("$eval", BCON_UTF8("function (x) { return x + 1; }"), "args", "[", BCON_INT32(41), "]"),
                  &reply, &error);
    /* The conversion takes any numeric type, so the check passes whether the script's 42 arrives
       as an integer or as a double. */
    check(ok && bson_iter_init_find(&iter, &reply, "retval") && bson_iter_as_int64(&iter) == 42,
          "$eval of a function with args returns its value", "%s", error.message);
    bson_destroy(&reply);

    /* Depends on the time limit the server was started with; this client sets no short socket
       time-out that would end the wait. */
    ok = run_eval(client, "kestrum_selftest", BCON_NEW("$eval", BCON_UTF8("for (;;) {}")), &reply, &error);
    bson_destroy(&reply);
    check(!ok && strstr(error.message, "timed out"), "an endless $eval script is stopped by the time limit",
          "ok=%d \"%s\"", ok, error.message);

    /* The helper sends whatever command it is given, so it serves for an unknown one as well. */
    ok = run_eval(client, "kestrum_selftest", BCON_NEW("noSuchCommand", BCON_INT32(1)), &reply, &error);
    bson_destroy(&reply);
    check(!ok && error.code == 59 && strcmp(error.message, "no such command: 'noSuchCommand'") == 0,
          "an unknown command answers code 59", "code=%u \"%s\"", error.code, error.message);
}

/* Sends `bytes` on a fresh connection and reads the answer: its size, or 0
 * when the server closed the connection instead. */
static ssize_t exchange(const char* port, const void* bytes, size_t size)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in address = {.sin_family = AF_INET, .sin_port = htons((uint16_t)atoi(port))};
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    /* Limits the wait for an answer to 3 seconds; without it a server that stays silent would
       block the read. */
    struct timeval wait = {.tv_sec = 3};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    /* Stays -1 if connecting or sending fails. A read that times out gives -1 too, so a caller
       that must tell them apart has to look at errno. */
    ssize_t got = -1;
    if (connect(fd, (struct sockaddr*)&address, sizeof address) == 0 && write(fd, bytes, size) == (ssize_t)size)
    {
        char reply[4096];
        /* One read is enough, since callers only ask whether an answer came and whether it is
           longer than a header; the size may be less than the whole answer. */
        got = read(fd, reply, sizeof reply);
        /* A server that closes with unread input causes a reset instead of a normal end, and both
           count as closed. */
        if (got < 0 && errno == ECONNRESET) got = 0;
    }
    /* check_freeze_after looks at errno once this function has returned, so nothing added after
       the read may change it. */
    close(fd);
    return got;
}

/* A connection that stays silent for 3 seconds gives -1 and not 0, so it counts as still open, as
   does one that could not be made. */
static bool server_closes_after(const char* port, const void* bytes, size_t size)
{
    return exchange(port, bytes, size) == 0;
}

/* Works bit by bit without a table: each byte is mixed into the low end and shifted out in eight
   steps. The value starts with all bits set and is inverted at the end; both belong to the
   definition of CRC-32C. */
static uint32_t crc32c(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xffffffff;
    for (size_t i = 0; i < size; i++)
    {
        crc ^= data[i];
        for (int k = 0; k < 8; k++) crc = crc & 1 ? 0x82f63b78 ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

/* Writes the lowest byte first whatever the machine's own order, as the wire protocol demands:
   2013 is 0x07dd and becomes dd 07 00 00. */
static void put_u32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; i++) at[i] = (uint8_t)(value >> (8 * i));
}

/* An OP_MSG ping with the checksumPresent flag; `damage` spoils the checksum. */
static size_t ping_with_checksum(uint8_t* out, size_t capacity, bool damage)
{
    bson_t* body = BCON_NEW("ping", BCON_INT32(1), "$db", BCON_UTF8("admin"));
    /* Header of 16 bytes, 4 of flags, 1 for the section kind, the body and 4 for the checksum. The
       body here takes 30 bytes, so the message has 55. */
    size_t size = 16 + 4 + 1 + body->len + 4;
    BSON_ASSERT(size <= capacity);
    /* Clears all 21 bytes before the body. The fields not set below, the responseTo at offset 8
       and the section kind at offset 20, must be zero. */
    memset(out, 0, 21);
    put_u32(out, (uint32_t)size);
    put_u32(out + 4, 7);
    put_u32(out + 12, 2013);
    put_u32(out + 16, 1); /* checksumPresent */
    memcpy(out + 21, bson_get_data(body), body->len);
    /* Has to come last, because the checksum covers everything in front of it, the length and the
       flags included. Flipping one bit is enough to make it wrong. */
    put_u32(out + size - 4, crc32c(out, size - 4) ^ (damage ? 1u : 0u));
    bson_destroy(body);
    return size;
}

/* Sends each message on a connection of its own, apart from that of client, which must survive all
   of them. */
static void check_malformed(mongoc_client_t* client, const char* port)
{
    uint8_t message[256];
    size_t size = ping_with_checksum(message, sizeof message, false);
    /* An answer must be longer than the bare 16-byte header. */
    check(exchange(port, message, size) > 16, "an OP_MSG with a right checksum is answered", "no answer");
    size = ping_with_checksum(message, sizeof message, true);
    check(server_closes_after(port, message, size), "an OP_MSG with a wrong checksum closes the connection",
          "connection stayed open");
    /* The length field reads 0x7fffffff, but only these 16 bytes are sent. The server has to
       refuse it by the number alone; if it waited for the rest, the read would time out and the
       check would fail. */
    const unsigned char too_long[16] = {0xff, 0xff, 0xff, 0x7f, 1, 0, 0, 0, 0, 0, 0, 0, 0xdd, 0x07, 0, 0};
    check(server_closes_after(port, too_long, sizeof too_long), "an oversized message length closes the connection",
          "connection stayed open");
    /* OP_MSG whose body claims 12 bytes holding a string of bad length. */
    const unsigned char bad_bson[33] = {33, 0, 0, 0, 2,  0, 0, 0, 0, 0,   0, 0,   0xdd, 0x07, 0, 0, 0,
                                        0,  0, 0, 0, 12, 0, 0, 0, 2, 'a', 0, 200, 0,    0,    0, 0};
    /* The outer sizes are right: 16 + 4 + 1 + 12 = 33. Only the string in "a" is wrong, since it
       claims 200 bytes where a single one is left, so the server must check lengths inside the
       document too. */
    check(server_closes_after(port, bad_bson, sizeof bad_bson), "an OP_MSG with broken BSON closes the connection",
          "connection stayed open");
    /* The length of 16 is correct for a bare header, so only the opcode, 0x3039 or 12345, can be
       the reason for closing. */
    const unsigned char bad_opcode[16] = {16, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0x39, 0x30, 0, 0};
    check(server_closes_after(port, bad_opcode, sizeof bad_opcode), "an unknown opcode closes the connection",
          "connection stayed open");
    bson_error_t error;
    check(ping(client, &error), "the server still answers after malformed messages", "%s", error.message);
}

/* Runs against the second server, whose "docs" collection must be empty at the start because both
   counts are expected to be 1. */
static void check_current_server(const char* port)
{
    mongoc_client_t* client = connect_to(port);
    bson_error_t error;
    bson_t reply;
    bool ok =
        run_eval(client, "kestrum_selftest", BCON_NEW("$eval", BCON_UTF8("db.c.insert({_id:1})")), &reply, &error);
    bson_destroy(&reply);
    check(!ok && error.code == 59 && strcmp(error.message, "no such command: '$eval'") == 0,
          "--modern: $eval answers \"no such command\" with code 59", "ok=%d code=%u \"%s\"", ok, error.code,
          error.message);
    check(ping(client, &error), "--modern: ping", "%s", error.message);

    /* A current wire version changes how the driver sends some commands. */
    mongoc_collection_t* coll = mongoc_client_get_collection(client, "kestrum_selftest", "docs");
    bson_t* doc = BCON_NEW("_id", BCON_INT32(0), "v", BCON_INT32(1));
    /* The document serves as the filter as well, so counting and finding compare both of its
       fields. */
    bool inserted = mongoc_collection_insert_one(coll, doc, NULL, NULL, &error);
    int64_t estimated = mongoc_collection_estimated_document_count(coll, NULL, NULL, NULL, &error);
    int64_t counted = mongoc_collection_count_documents(coll, doc, NULL, NULL, NULL, &error);
    bson_t* found = find_one(coll, doc);
    check(inserted && estimated == 1 && counted == 1 && found, "--modern: insert, both counts and find work",
          "inserted=%d estimated=%lld counted=%lld found=%d: %s", inserted, (long long)estimated, (long long)counted,
          found != NULL, error.message);
    bson_destroy(found);
    bson_destroy(doc);
    mongoc_collection_destroy(coll);
    mongoc_client_destroy(client);
}

/* The server closes each connection after its third operation. The driver's own handshake must not
   count among them, or the third ping would already fail. */
static void check_close_after(const char* port)
{
    mongoc_client_t* client = connect_to(port);
    bson_error_t error;
    bool first_three = ping(client, &error) && ping(client, &error) && ping(client, &error);
    check(first_three, "--close-after 3: three operations are served", "%s", error.message);
    bool fourth = ping(client, &error);
    /* The domain shows that the connection broke; an error sent by the server as a reply would
       have another one. */
    check(!fourth && error.domain == MONGOC_ERROR_STREAM, "--close-after 3: the fourth fails with a driver error",
          "ok=%d domain=%u code=%u %s", fourth, error.domain, error.code, error.message);
    if (!fourth)
        note("driver error after the close: domain %u code %u \"%s\"", error.domain, error.code, error.message);
    /* Only noted and not checked, because it is the driver that decides whether it reconnects. */
    bool after = ping(client, &error);
    note("next operation on the same client after the close: %s%s",
         after ? "succeeds (driver reconnected)" : "fails: ", after ? "" : error.message);
    mongoc_client_destroy(client);

    /* Reads are retried once on a new connection unless retryReads=false. */
    const char* settings[2] = {"", "&retryReads=false"};
    int64_t counts[2];
    for (int i = 0; i < 2; i++)
    {
        client = connect_with(port, settings[i]);
        mongoc_collection_t* coll = mongoc_client_get_collection(client, "kestrum_selftest", "docs");
        /* Each client is new and starts with a fresh allowance of three operations. Each round
           overwrites the result, so counts[i] ends up with the fourth count, which is -1 if it
           failed. */
        for (int k = 0; k < 4; k++)
            counts[i] = mongoc_collection_estimated_document_count(coll, NULL, NULL, NULL, &error);
        mongoc_collection_destroy(coll);
        mongoc_client_destroy(client);
    }
    check(counts[1] < 0, "--close-after 3: with retryReads=false the fourth count fails", "it returned %lld",
          (long long)counts[1]);
    note("with the default retryReads the fourth count %s",
         counts[0] < 0 ? "fails too" : "succeeds through the driver's retry");
}

/* After the second operation the server no longer serves anyone, so unlike in check_close_after a
   new connection does not help. */
static void check_close_all_after(const char* port)
{
    mongoc_client_t* client = connect_to(port);
    bson_error_t error;
    bool served = ping(client, &error) && ping(client, &error);
    check(served, "--close-all-after 2: two operations are served", "%s", error.message);
    bool third = ping(client, &error);
    check(!third, "--close-all-after 2: the third fails", "it succeeded");
    mongoc_collection_t* coll = mongoc_client_get_collection(client, "kestrum_selftest", "docs");
    /* The find is a read that the driver may retry, and the default setting is kept on purpose:
       even the second attempt must fail. */
    mongoc_cursor_t* cursor = mongoc_collection_find_with_opts(coll, &(bson_t)BSON_INITIALIZER, NULL, NULL);
    const bson_t* doc;
    /* The query is sent only by the first step, so the cursor has to be advanced before its error
       can be asked for. */
    while (mongoc_cursor_next(cursor, &doc))
    {
    }
    bool failed_find = mongoc_cursor_error(cursor, &error);
    check(failed_find, "--close-all-after 2: later operations fail too, retries included", "find succeeded");
    if (failed_find)
        note("driver error for the find: domain %u code %u \"%s\"", error.domain, error.code, error.message);
    mongoc_cursor_destroy(cursor);
    mongoc_collection_destroy(coll);
    mongoc_client_destroy(client);
}

static void check_freeze_after(const char* port)
{
    /* The short time-out ends the wait for the frozen server after half a second, and without
       retries the error belongs to the first attempt. */
    mongoc_client_t* client = connect_with(port, "&socketTimeoutMS=500&retryReads=false");
    bson_error_t error;
    bool served = ping(client, &error) && ping(client, &error);
    check(served, "--freeze-after 2: two operations are served", "%s", error.message);
    bool third = ping(client, &error);
    /* Both the domain and the text are checked, since a closed connection would give the same
       domain. */
    check(!third && error.domain == MONGOC_ERROR_STREAM && strstr(error.message, "timeout"),
          "--freeze-after 2: the third gets no answer and runs into the socket time-out", "ok=%d domain=%u code=%u %s",
          third, error.domain, error.code, error.message);
    mongoc_client_destroy(client);

    /* A new connection is accepted and kept open, and not even the
     * handshake is answered. */
    bson_t* hello = BCON_NEW("isMaster", BCON_INT32(1), "$db", BCON_UTF8("admin"));
    uint8_t message[256];
    /* The same layout as in ping_with_checksum, but without the 4 bytes at the end, so the flags
       stay zero. */
    size_t size = 16 + 4 + 1 + hello->len;
    memset(message, 0, 21);
    put_u32(message, (uint32_t)size);
    put_u32(message + 4, 9);
    put_u32(message + 12, 2013);
    memcpy(message + 21, bson_get_data(hello), hello->len);
    bson_destroy(hello);
    ssize_t got = exchange(port, message, size);
    /* The read must have run into its time-out. A result of 0 would mean that the server closed
       the connection, and a refused connection would leave a different errno. */
    check(got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK),
          "--freeze-after 2: a new connection stays open and its handshake is not answered", "read gave %zd", got);
}

/* The first server is shared by the checks from check_counts_and_inserts to check_malformed, which
   must run in this order and on fresh data. Each of the other servers is used by one function
   only, because its counters and stored documents would disturb a second one. */
int main(int argc, char** argv)
{
    if (argc != 6)
    {
        fprintf(stderr,
                "usage: %s PORT_OLD PORT_CURRENT PORT_CLOSE_AFTER_3 PORT_CLOSE_ALL_AFTER_2 PORT_FREEZE_AFTER_2\n",
                argv[0]);
        /* Wrong usage exits with 2, so that it differs from the 1 for failed checks. */
        return 2;
    }
    mongoc_init();
    mongoc_log_set_handler(NULL, NULL); /* the checks report errors themselves */

    check_bare_address(argv[1]);
    mongoc_client_t* client = connect_to(argv[1]);
    bson_error_t error;
    /* The null test comes first because mongoc_client_new gives NULL for an address it cannot
       parse. */
    check(client && ping(client, &error), "connect with mongodb://127.0.0.1:PORT and ping", "%s", error.message);
    bson_t* hello = BCON_NEW("hello", BCON_INT32(1));
    bson_t reply;
    bool ok = mongoc_client_command_simple(client, "admin", hello, NULL, &reply, &error);
    check(ok && reply_int(&reply, "maxWireVersion") >= 6, "hello reports a wire version the driver takes", "%s",
          error.message);
    bson_destroy(&reply);
    bson_destroy(hello);

    check_counts_and_inserts(client);
    check_replace_update_find(client);
    check_cursors(client);
    check_eval(client);
    check_malformed(client, argv[1]);
    mongoc_client_destroy(client);

    check_current_server(argv[2]);
    check_close_after(argv[3]);
    check_close_all_after(argv[4]);
    check_freeze_after(argv[5]);

    /* Must follow the destruction of the last client, since the driver cannot be used after it. */
    mongoc_cleanup();
    printf("%d passed, %d failed\n", passed, failed);
    return failed ? 1 : 0;
}
