/* The plain libmongoc loop that the MongoDB benchmark compares the program
 * with: the same driver calls on the same documents, without the program
 * around them.
 *   mongo_plain_loop insert|read ADDRESS NAMESPACE SECONDS BATCH TESTDATA
 * insert: documents {_id: n, data: [...]} (the "data" array of TESTDATA's
 *         elements with their four string members) in batches of BATCH with
 *         one insert_many each, _id from 0;
 * read:   find by a random _id below the collection's count, cursor drained.
 * Prints "operations N" (documents inserted or queries made) and
 * "cpu_seconds S" (user + system of this process). */
#include <mongoc/mongoc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

/* CLOCK_MONOTONIC does not jump when the system time is set, so only differences between two
   results mean anything. */
static double now_seconds(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

/* Counted from the start of the process over all its threads, so connecting and parsing the test
   data are in the figure as well. */
static double cpu_seconds(void)
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

/* Does not return, so callers go on without a branch for the failure. A null error prints as an
   empty text. */
static void die(const char* what, const bson_error_t* error)
{
    fprintf(stderr, "mongo_plain_loop: %s: %s\n", what, error ? error->message : "");
    exit(1);
}

/* The data document: {"data": [{name, category, id, created_time}, ...]}. */
static bson_t* data_document(const char* path)
{
    bson_error_t error;
    bson_json_reader_t* reader = bson_json_reader_new_from_file(path, &error);
    if (!reader) die("reading the test data", &error);
    bson_t test_data = BSON_INITIALIZER;
    if (bson_json_reader_read(reader, &test_data, &error) <= 0) die("parsing the test data", &error);
    bson_json_reader_destroy(reader);

    bson_t* document = bson_new();
    bson_t array;
    /* The array is built inside the document's own buffer: nothing else may be appended to the
       document until bson_append_array_end. The same holds between the array and each element. */
    bson_append_array_begin(document, "data", -1, &array);
    bson_iter_t iter, elements;
    uint32_t index = 0;
    /* Without a "data" array in the file the loop is skipped and the document carries an empty
       array. */
    if (bson_iter_init_find(&iter, &test_data, "data") && BSON_ITER_HOLDS_ARRAY(&iter) &&
        bson_iter_recurse(&iter, &elements))
    {
        while (bson_iter_next(&elements))
        {
            bson_iter_t member;
            char key_buffer[16];
            const char* key;
            /* Array elements are keyed by their decimal index, "0", "1" and so on. The key may
               point into key_buffer, which therefore has to live until the append. */
            bson_uint32_to_string(index++, &key, key_buffer, sizeof key_buffer);
            bson_t element;
            bson_append_document_begin(&array, key, -1, &element);
            static const char* const names[] = {"name", "category", "id", "created_time"};
            for (int i = 0; i < 4; i++)
            {
                const char* text = "";
                /* bson_iter_find only searches forward, so the element is entered anew for each
                   name and the order of its members does not matter. A missing member or one that
                   is not a string is stored as "". */
                if (BSON_ITER_HOLDS_DOCUMENT(&elements) && bson_iter_recurse(&elements, &member) &&
                    bson_iter_find(&member, names[i]) && BSON_ITER_HOLDS_UTF8(&member))
                    text = bson_iter_utf8(&member, NULL);
                bson_append_utf8(&element, names[i], -1, text, -1);
            }
            bson_append_document_end(&array, &element);
        }
    }
    bson_append_array_end(document, &array);
    bson_destroy(&test_data);
    return document;
}

int main(int argc, char** argv)
{
    if (argc != 7 || (strcmp(argv[1], "insert") != 0 && strcmp(argv[1], "read") != 0))
    {
        fprintf(stderr, "usage: mongo_plain_loop insert|read ADDRESS NAMESPACE SECONDS BATCH TESTDATA\n");
        return 2;
    }
    const int inserting = strcmp(argv[1], "insert") == 0;
    const double seconds = atof(argv[4]);
    /* Zero, a negative number or a text that is no number gives batches of one. */
    const int batch = atoi(argv[5]) > 0 ? atoi(argv[5]) : 1;
    char* ns = strdup(argv[3]);
    /* Split at the first dot: "db.a.b" means database "db" and collection "a.b". Both names live
       in ns, which is freed at the end. */
    char* dot = strchr(ns, '.');
    if (!dot) die("the namespace needs a '.'", NULL);
    *dot = '\0';

    mongoc_init();
    char uri_text[512];
    /* With the driver's retries off, a failed operation shows as an error instead of being sent
       again unseen. */
    snprintf(uri_text, sizeof uri_text, "mongodb://%s/?retryReads=false&retryWrites=false", argv[2]);
    bson_error_t error;
    mongoc_uri_t* uri = mongoc_uri_new_with_error(uri_text, &error);
    if (!uri) die("the address", &error);
    mongoc_client_t* client = mongoc_client_new_from_uri(uri);
    mongoc_client_set_error_api(client, MONGOC_ERROR_API_VERSION_2);
    /* The client connects lazily. Selecting a writable server here makes a bad address fail now
       and keeps the first connection out of the timed loop. */
    mongoc_server_description_t* server = mongoc_client_select_server(client, true, NULL, &error);
    if (!server) die("connecting", &error);
    mongoc_server_description_destroy(server);
    mongoc_collection_t* collection = mongoc_client_get_collection(client, ns, dot + 1);
    bson_t* data = data_document(argv[6]);

    long long operations = 0;
    const double start = now_seconds();
    if (inserting)
    {
        bson_t** documents = calloc((size_t)batch, sizeof *documents);
        /* The time is looked at only between batches, so the last batch runs to its end and is
           counted whole. */
        while (now_seconds() - start < seconds)
        {
            for (int i = 0; i < batch; i++)
            {
                documents[i] = bson_new();
                /* With a batch of 100 the first round writes _id 0 to 99 and the next 100 to 199.
                   An _id already in the collection makes insert_many fail, which ends the program. */
                bson_append_int32(documents[i], "_id", -1, (int32_t)(operations + i));
                bson_concat(documents[i], data);
            }
            bson_t reply;
            if (!mongoc_collection_insert_many(collection, (const bson_t**)documents, (size_t)batch, NULL, &reply,
                                               &error))
                die("insert_many", &error);
            bson_destroy(&reply);
            for (int i = 0; i < batch; i++) bson_destroy(documents[i]);
            operations += batch;
        }
        free(documents);
    }
    else
    {
        int64_t count = mongoc_collection_estimated_document_count(collection, NULL, NULL, NULL, &error);
        if (count <= 0) die("the collection is empty or cannot be counted", &error);
        /* The fixed seed gives runs over the same count the same sequence of ids. */
        srand(1);
        while (now_seconds() - start < seconds)
        {
            bson_t filter = BSON_INITIALIZER;
            /* A count of 1000 gives ids 0 to 999, the range an insert run fills. A query that
               finds nothing still counts as an operation. */
            bson_append_int32(&filter, "_id", -1, (int32_t)(rand() % count));
            mongoc_cursor_t* cursor = mongoc_collection_find_with_opts(collection, &filter, NULL, NULL);
            const bson_t* document;
            /* The query is sent by the first mongoc_cursor_next, not by the find call, so even an
               unused result has to be drained. */
            while (mongoc_cursor_next(cursor, &document))
            {
            }
            /* mongoc_cursor_next returns false at the end and on failure alike; only this check
               tells them apart. */
            if (mongoc_cursor_error(cursor, &error)) die("find", &error);
            mongoc_cursor_destroy(cursor);
            bson_destroy(&filter);
            operations++;
        }
    }
    printf("operations %lld\ncpu_seconds %.3f\n", operations, cpu_seconds());

    bson_destroy(data);
    mongoc_collection_destroy(collection);
    mongoc_client_destroy(client);
    mongoc_uri_destroy(uri);
    free(ns);
    mongoc_cleanup();
    return 0;
}
