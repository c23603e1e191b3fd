package org.crowdrun.player;

import java.lang.reflect.InvocationHandler;
import java.lang.reflect.Method;
import java.lang.reflect.Proxy;

/**
 * Backs the Java objects that the native game makes to implement an interface (a Runnable for
 * runOnUiThread, a listener): every interface method goes to the native handler {@code id}.
 * Object's own methods answer here, so a proxy can sit in a collection.
 */
public final class NativeProxyHandler implements InvocationHandler {
    private final long id;

    private NativeProxyHandler(long id) {
        this.id = id;
    }

    public static Object create(Class<?> iface, long id) {
        return Proxy.newProxyInstance(
                iface.getClassLoader(), new Class<?>[] {iface}, new NativeProxyHandler(id));
    }

    @Override
    public Object invoke(Object proxy, Method method, Object[] args) {
        if (method.getDeclaringClass() == Object.class) {
            switch (method.getName()) {
                case "equals":
                    return proxy == args[0];
                case "hashCode":
                    return System.identityHashCode(proxy);
                default:
                    return "NativeProxy#" + id;
            }
        }
        return nativeInvoke(id, method.getName(), args == null ? new Object[0] : args);
    }

    // The native handler lives as long as the Java object can still be called.
    @SuppressWarnings({"deprecation", "removal"})
    @Override
    protected void finalize() {
        nativeRelease(id);
    }

    private static native Object nativeInvoke(long id, String method, Object[] args);

    private static native void nativeRelease(long id);
}
