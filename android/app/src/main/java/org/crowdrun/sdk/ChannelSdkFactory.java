package org.crowdrun.sdk;

import java.util.Arrays;
import java.util.List;

/**
 * The channel SDK of the build's sales channel (BuildConfig.CHANNEL of the flavour, the same
 * name as the native library's CROWDRUN_CHANNEL). A vendor's SDK library is not part of this
 * repository: a channel runs without ads on LocalChannelSdk until its adapter (a ChannelSdk in
 * the flavour's source set, over the vendor's library) is returned here.
 */
public final class ChannelSdkFactory {
    public static final List<String> CHANNELS =
            Arrays.asList("XiaoMi", "Oppo", "Vivo", "DouYin", "233", "None");

    private ChannelSdkFactory() {}

    public static ChannelSdk create(String channel, LocalChannelSdk.ArchiveStore store) {
        if (!CHANNELS.contains(channel)) {
            throw new IllegalArgumentException("unknown sales channel \"" + channel + "\"");
        }
        return new LocalChannelSdk(channel, store);
    }
}
