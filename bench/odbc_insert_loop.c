/* The bare ODBC loop that the SQL benchmark compares the program with: the
 * floor of any ODBC client. THREADS threads, each on a connection of its
 * own through the same driver, send the texts of SQLFILE over and over with
 * SQLExecDirectW (autocommit) until SECONDS seconds have passed.
 *   odbc_insert_loop CONNECTION THREADS SECONDS SQLFILE
 * SQLFILE holds one text per line (ASCII), sent in order on every pass;
 * %XID% in a text stands for a transaction name of its own for each thread
 * and pass, of the program's own shape ('kestrum_<process>_<tag>_<n>'). A
 * text of several statements has its results passed one after the other,
 * and the rows of a query among them are read. Prints "passes N" and
 * "cpu_seconds S" (user + system of this process). */
#include <pthread.h>
#include <sql.h>
#include <sqlext.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#define MAX_TEXTS 8

static SQLWCHAR* gConnection;
static char* gTexts[MAX_TEXTS];
static SQLWCHAR* gWideTexts[MAX_TEXTS]; /* the texts without %XID% */
static int gSeveral[MAX_TEXTS];         /* a text of several statements */
static int gTextCount;
static double gEnd;
static SQLHENV gEnvironment;
static unsigned gTag;          /* the transaction names' random part */
static long gTransactionCount; /* numbers the transaction names; any thread takes one */

static double now_seconds(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

static double cpu_seconds(void)
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

static void die_odbc(const char* what, SQLSMALLINT type, SQLHANDLE handle)
{
    SQLCHAR state[6] = "", message[512] = "";
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (handle) SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length);
    fprintf(stderr, "odbc_insert_loop: %s failed: [%s] %s\n", what, (const char*)state, (const char*)message);
    exit(1);
}

/* ASCII only: the benchmark's texts are. */
static SQLWCHAR* widen(const char* text)
{
    size_t length = strlen(text);
    SQLWCHAR* wide = malloc((length + 1) * sizeof *wide);
    if (!wide) exit(1);
    for (size_t i = 0; i <= length; ++i) wide[i] = (unsigned char)text[i];
    return wide;
}

/* text with every %XID% replaced by xid, widened into a buffer of the caller. */
static SQLWCHAR* with_xid(const char* text, const char* xid, SQLWCHAR** buffer, size_t* capacity)
{
    /* Every %XID% grows into the whole name. */
    size_t names = 0;
    for (const char* in = strstr(text, "%XID%"); in; in = strstr(in + 5, "%XID%")) ++names;
    size_t needed = strlen(text) + names * strlen(xid) + 1;
    if (needed > *capacity)
    {
        free(*buffer);
        *buffer = malloc(needed * sizeof **buffer);
        if (!*buffer) exit(1);
        *capacity = needed;
    }
    SQLWCHAR* out = *buffer;
    for (const char* in = text; *in;)
    {
        if (strncmp(in, "%XID%", 5) == 0)
        {
            for (const char* x = xid; *x; ++x) *out++ = (unsigned char)*x;
            in += 5;
        }
        else
            *out++ = (unsigned char)*in++;
    }
    *out = 0;
    return *buffer;
}

static char* read_statement(const char* path)
{
    FILE* file = fopen(path, "rb");
    if (!file)
    {
        perror(path);
        exit(1);
    }
    fseek(file, 0, SEEK_END);
    long size = ftell(file);
    rewind(file);
    char* text = malloc(size + 1);
    if (!text || fread(text, 1, size, file) != (size_t)size) exit(1);
    fclose(file);
    text[size] = '\0';
    return text;
}

/* The file's lines, each without its line end and final ';'. */
static void split_texts(char* file)
{
    for (char* line = strtok(file, "\n"); line && gTextCount < MAX_TEXTS; line = strtok(NULL, "\n"))
    {
        size_t length = strlen(line);
        while (length > 0 && (line[length - 1] == '\r' || line[length - 1] == ';')) line[--length] = '\0';
        if (length == 0) continue;
        gTexts[gTextCount] = line;
        gWideTexts[gTextCount] = strstr(line, "%XID%") ? NULL : widen(line);
        gSeveral[gTextCount] = strchr(line, ';') != NULL;
        ++gTextCount;
    }
}

/* The rows of the statement's current result, each cell read as text. */
static void read_rows(SQLHSTMT statement)
{
    SQLSMALLINT columns = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(statement, &columns)) || columns == 0) return;
    SQLWCHAR cell[64];
    SQLLEN length = 0;
    while (SQL_SUCCEEDED(SQLFetch(statement)))
        for (SQLUSMALLINT column = 1; column <= (SQLUSMALLINT)columns; ++column)
            if (!SQL_SUCCEEDED(SQLGetData(statement, column, SQL_C_WCHAR, cell, sizeof cell, &length)))
                die_odbc("SQLGetData", SQL_HANDLE_STMT, statement);
}

struct worker
{
    pthread_t thread;
    SQLHDBC connection;
    long passes;
};

static void* run(void* argument)
{
    struct worker* worker = argument;
    SQLHSTMT statement;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, worker->connection, &statement)))
        die_odbc("SQLAllocHandle(STMT)", SQL_HANDLE_DBC, worker->connection);
    SQLWCHAR* buffer = NULL;
    size_t capacity = 0;
    char xid[64];
    while (now_seconds() < gEnd)
    {
        snprintf(xid, sizeof xid, "'kestrum_%ld_%u_%ld'", (long)getpid(), gTag,
                 __atomic_add_fetch(&gTransactionCount, 1, __ATOMIC_RELAXED));
        for (int i = 0; i < gTextCount; ++i)
        {
            SQLWCHAR* text = gWideTexts[i] ? gWideTexts[i] : with_xid(gTexts[i], xid, &buffer, &capacity);
            SQLRETURN rc = SQLExecDirectW(statement, text, SQL_NTS);
            if (!SQL_SUCCEEDED(rc)) die_odbc("SQLExecDirectW", SQL_HANDLE_STMT, statement);
            /* A text of several statements: the results of the later ones,
             * and the rows of a query among them read as a client that uses
             * them would. */
            if (gSeveral[i])
            {
                do read_rows(statement);
                while (SQL_SUCCEEDED(SQLMoreResults(statement)));
                SQLFreeStmt(statement, SQL_CLOSE);
            }
        }
        ++worker->passes;
    }
    free(buffer);
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return NULL;
}

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        fprintf(stderr, "usage: odbc_insert_loop CONNECTION THREADS SECONDS SQLFILE\n");
        return 2;
    }
    gConnection = widen(argv[1]);
    int threads = atoi(argv[2]);
    double seconds = atof(argv[3]);
    split_texts(read_statement(argv[4]));
    if (threads < 1 || seconds <= 0 || gTextCount == 0) return 2;

    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &gEnvironment)))
        die_odbc("SQLAllocHandle(ENV)", 0, 0);
    SQLSetEnvAttr(gEnvironment, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    struct worker* workers = calloc(threads, sizeof *workers);
    if (!workers) return 1;
    /* Connected one after the other before the clock starts. */
    for (int i = 0; i < threads; ++i)
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, gEnvironment, &workers[i].connection)))
            die_odbc("SQLAllocHandle(DBC)", SQL_HANDLE_ENV, gEnvironment);
        SQLRETURN rc =
            SQLDriverConnectW(workers[i].connection, NULL, gConnection, SQL_NTS, NULL, 0, NULL, SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(rc)) die_odbc("SQLDriverConnectW", SQL_HANDLE_DBC, workers[i].connection);
    }
    gTag = (unsigned)time(NULL) * 2654435761u ^ (unsigned)getpid();
    gEnd = now_seconds() + seconds;
    for (int i = 0; i < threads; ++i)
    {
        pthread_create(&workers[i].thread, NULL, run, &workers[i]);
    }
    long passes = 0;
    for (int i = 0; i < threads; ++i)
    {
        pthread_join(workers[i].thread, NULL);
        passes += workers[i].passes;
        SQLDisconnect(workers[i].connection);
        SQLFreeHandle(SQL_HANDLE_DBC, workers[i].connection);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, gEnvironment);
    printf("passes %ld\ncpu_seconds %.3f\n", passes, cpu_seconds());
    return 0;
}
