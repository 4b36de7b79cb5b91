// Bytes as a buffer: a sequence of typed reads chosen by the data itself, then the text readers over the
// whole content. Reads must stay inside the data and every text read must move on or stop.
#include "engine/files/IOBuffer.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

int FuzzInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    IOBuffer buffer;
    buffer.SetData(data, static_cast<int>(size));

    IOBuffer copy;
    // Each step uses up at least its opcode byte, so mSize steps are enough to reach the end.
    for (int step = 0; step <= buffer.mSize; ++step)
    {
        if (buffer.mPosition < 0 || buffer.mPosition > buffer.mSize)
            std::abort();
        if (buffer.Failed() || buffer.mPosition >= buffer.mSize)
            break;
        // The cast keeps the remainder in 0 to 7: byte 0xFC is 252 and picks case 4, while a
        // signed char would give -4 and fall to the default.
        int op = static_cast<unsigned char>(buffer.GetByte()) % 8;
        switch (op)
        {
        case 0:
            copy.PutByte(buffer.GetByte());
            break;
        case 1:
            copy.PutBool(buffer.GetBool());
            break;
        case 2:
            copy.PutInt(buffer.GetInt());
            break;
        case 3:
            copy.PutFloat(buffer.GetFloat());
            break;
        case 4:
        {
            String text = buffer.GetString();
            if (!text.IsNull())
            {
                // A string written back reads back the same.
                IOBuffer one;
                one.PutString(text.c_str());
                one.Rewind();
                if (std::strcmp(one.GetString().c_str(), text.c_str()) != 0 || one.Failed())
                    std::abort();
            }
            break;
        }
        case 5:
        {
            uint8_t bytes[64];
            // 0 to 64, so the count is never negative and never exceeds the array.
            int n = static_cast<unsigned char>(buffer.GetByte()) % 65;
            buffer.GetBytes(bytes, n);
            copy.PutBytes(bytes, n);
            break;
        }
        case 6:
            (void)buffer.ReadLine().Length();
            break;
        default:
            (void)buffer.ReadStatement().Length();
            break;
        }
    }

    // The first pass reads lines and the second statements, each over the whole buffer from its
    // start.
    for (int pass = 0; pass < 2; ++pass)
    {
        buffer.Rewind();
        // Every piece must use at least one byte, so mSize pieces and the closing null fit within
        // the guard.
        for (int guard = 0; guard <= buffer.mSize + 1; ++guard)
        {
            int before = buffer.mPosition;
            String piece = pass == 0 ? buffer.ReadLine() : buffer.ReadStatement();
            if (piece.IsNull())
                break;
            // An empty piece must still move the position, and a piece of 3 characters must move
            // it by 3 or more, so no text comes from outside the bytes just passed.
            if (buffer.mPosition <= before || piece.Length() > buffer.mPosition - before)
                std::abort();
        }
        // Null may only mean the end of the data: a reader that gives up earlier, or that runs out
        // the guard with bytes left, aborts here.
        if (buffer.mPosition != buffer.mSize)
            std::abort();
    }
    return 0;
}
