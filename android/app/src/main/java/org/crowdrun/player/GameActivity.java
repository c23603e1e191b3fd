package org.crowdrun.player;

import android.content.Context;
import android.content.SharedPreferences;
import android.os.Bundle;
import org.crowdrun.sdk.ChannelBridge;
import org.crowdrun.sdk.ChannelSdkFactory;
import org.crowdrun.sdk.LocalChannelSdk;
import org.libsdl.app.SDLActivity;

/**
 * The activity that hosts the game: SDL2's activity runs the native library's SDL_main on its
 * own thread; the game reaches this object through GamePlayer.currentActivity and calls the
 * methods below by name from that thread. UI work the SDK needs goes to the UI thread there.
 */
public class GameActivity extends SDLActivity {
    private ChannelBridge bridge;

    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "SDL2_mixer", "main"};
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        GamePlayer.currentActivity = this;
        final SharedPreferences saves = getSharedPreferences("channel_archive", Context.MODE_PRIVATE);
        LocalChannelSdk.ArchiveStore store =
                new LocalChannelSdk.ArchiveStore() {
                    @Override
                    public void put(String version, String data) {
                        saves.edit().putString(version, data).apply();
                    }

                    @Override
                    public String get(String version) {
                        return saves.getString(version, "");
                    }
                };
        bridge = new ChannelBridge(ChannelSdkFactory.create(BuildConfig.CHANNEL, store));
        super.onCreate(savedInstanceState);
        bridge.start();
    }

    @Override
    protected void onDestroy() {
        if (GamePlayer.currentActivity == this) GamePlayer.currentActivity = null;
        super.onDestroy();
    }

    // [The game's requests] Called by name over JNI; see the game's SDK interface.

    public void ReciveMessageFromKaleo(int type, String msg) {
        bridge.onGameMessage(type, msg);
    }

    public boolean getVideoFlag() {
        return bridge.getVideoFlag();
    }

    public boolean getIntersFlag() {
        return bridge.getIntersFlag();
    }

    public boolean getBigNativeFlag() {
        return bridge.getBigNativeFlag();
    }

    public boolean getNativeIntersFlag() {
        return bridge.getNativeIntersFlag();
    }

    public boolean isSupportExit() {
        return bridge.isSupportExit();
    }
}
