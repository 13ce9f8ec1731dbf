#pragma once
// The two passes that write a tick's results to the card: pass A (fourth
// interrupt after a tick) fades out the voices about to restart; pass B
// (fifth) restarts voices, sets their volume ramps and frequencies and
// starts them. Runs in interrupt context.

namespace prism::player {

void VoicePassA();
void VoicePassB();

// The voice control that starts a voice of the given loop kind and width:
// bit 3 loop, bit 4 bidirectional, bit 2 16-bit data. Loop kind 3 (an XM
// file's two loop bits both set) loops as ping-pong; bit 5, the card's
// voice IRQ enable, is never set.
unsigned char StartVoiceControl(unsigned char loop_mode, unsigned char is_16_bit);

}  // namespace prism::player
