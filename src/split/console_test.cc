/*
 * Checks when held text reaches the streams, through a fake that records each write on its own and
 * also the joined output. The first two tests send the same sample to a terminal and to a file, so
 * they differ in how the text is cut up, not in the text.
 */
#include "split/console.h"

#include <gtest/gtest.h>

#include "fake_system.h"

namespace {

// Writes a run's worth of text: two messages, then 200 dots one at a time.
void WriteSample(tConsole& console) {
  console.Write("Loading x header...");
  console.WriteLine("OK!");
  for (int dot = 0; dot < 200; ++dot) console.Write(".");
}

const std::string SampleText = "Loading x header...OK!\n" + std::string(200, '.');

TEST(Console, TerminalGetsEveryWriteAtOnce) {
  tFakeStreams streams(/*terminal=*/true);
  tConsole console(streams);
  WriteSample(console);
  // One write for each call: 2 messages and 200 dots.
  ASSERT_EQ(streams.writes.size(), 202u);
  EXPECT_EQ(streams.writes[0], "Loading x header...");
  EXPECT_EQ(streams.writes[1], "OK!\n");
  EXPECT_EQ(streams.writes[2], ".");
  console.Flush();
  EXPECT_EQ(streams.output, SampleText);
}

TEST(Console, FileOrPipeGetsFullBuffersThenTheRestAtFlush) {
  tFakeStreams streams(/*terminal=*/false);
  tConsole console(streams);
  WriteSample(console);
  // The sample is 23 + 200 = 223 characters: 128 go out when the buffer fills and 95 wait for
  // Flush.
  ASSERT_EQ(streams.writes.size(), 1u);
  EXPECT_EQ(streams.writes[0], SampleText.substr(0, tConsole::BufferSize));
  console.Flush();
  ASSERT_EQ(streams.writes.size(), 2u);
  EXPECT_EQ(streams.writes[1], SampleText.substr(tConsole::BufferSize));
  EXPECT_EQ(streams.output, SampleText);
}

TEST(Console, LongTextGoesOutInWholeBuffers) {
  tFakeStreams streams(/*terminal=*/false);
  tConsole console(streams);
  const std::string text(300, 'x');
  console.WriteLine(text);
  // Of 301 characters with the line end, two full buffers leave 45 held.
  EXPECT_EQ(streams.writes, (std::vector<std::string>{std::string(128, 'x'),
                                                      std::string(128, 'x')}));
  console.Flush();
  EXPECT_EQ(streams.output, text + "\n");
}

TEST(Console, FailedFlushDropsTheHeldText) {
  tFakeStreams streams(/*terminal=*/false);
  tConsole console(streams);
  console.Write("lost");
  // Set after Write, as the 4 characters are only held and reach no stream until Flush.
  streams.FailWrites();
  EXPECT_THROW(console.Flush(), tRunError);
  EXPECT_NO_THROW(console.Flush());  // nothing held any more
}

}  // namespace
